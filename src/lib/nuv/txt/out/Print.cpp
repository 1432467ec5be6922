/*
 * A device over a std::string that grows as needed: begin and reset empty it for a new text,
 * characters are appended, and it never reports overflow.
 */
#include "nuv/txt/out/Print.h"

namespace nuv::txt::out {

void Print::begin() { _str.clear(); }

void Print::put_char(char c) { _str.push_back(c); }

void Print::put_chars(const char* text, int len) {
  if (len > 0) _str.append(text, std::size_t(len));
}

void Print::terminate() {}

void Print::reset() { _str.clear(); }

bool Print::is_overflowed() const { return false; }

int Print::get_length() const { return static_cast<int>(_str.size()); }

}  // namespace nuv::txt::out
