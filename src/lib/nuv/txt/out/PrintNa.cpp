#include "nuv/txt/out/PrintNa.h"

#include <cstring>

namespace nuv::txt::out {

PrintNa::PrintNa(char* buf_ptr, int capacity)
: _buf_ptr(buf_ptr), _capacity(buf_ptr != nullptr && capacity > 0 ? capacity : 0) {}

void PrintNa::begin() { _pos = 0; }

void PrintNa::put_char(char c) {
  // The position is read once: the store into the buffer could alias it.
  const int pos = _pos;
  if (pos < _capacity) _buf_ptr[pos] = c;
  _pos = pos < 0x7FFFFFFF ? pos + 1 : pos;
}

void PrintNa::put_chars(const char* text, int len) {
  if (len <= 0) return;
  const int pos = _pos;
  const int room = pos < _capacity ? _capacity - pos : 0;
  const int n = len < room ? len : room;
  char* const dst = _buf_ptr + pos;
  if (n >= 8 && n <= 32) {
    // Short runs, the usual ones, by two overlapping fixed-size moves: the
    // call into the general copy cost more than the copy.
    if (n >= 16) {
      std::memcpy(dst, text, 16);
      std::memcpy(dst + n - 16, text + n - 16, 16);
    } else {
      std::memcpy(dst, text, 8);
      std::memcpy(dst + n - 8, text + n - 8, 8);
    }
  } else if (n > 0) {
    std::memcpy(dst, text, std::size_t(n));
  }
  _pos = pos <= 0x7FFFFFFF - len ? pos + len : 0x7FFFFFFF;
}

void PrintNa::terminate() {
  if (_buf_ptr != nullptr) _buf_ptr[_pos < _capacity ? _pos : _capacity] = '\0';
}

void PrintNa::reset() { _pos = 0; }

bool PrintNa::is_overflowed() const { return _pos > _capacity; }

int PrintNa::get_length() const { return _pos; }

}  // namespace nuv::txt::out
