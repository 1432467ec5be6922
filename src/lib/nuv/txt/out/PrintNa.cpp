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
  if (room > 0) std::memcpy(_buf_ptr + pos, text, std::size_t(len < room ? len : room));
  _pos = pos <= 0x7FFFFFFF - len ? pos + len : 0x7FFFFFFF;
}

void PrintNa::terminate() {
  if (_buf_ptr != nullptr) _buf_ptr[_pos < _capacity ? _pos : _capacity] = '\0';
}

void PrintNa::reset() { _pos = 0; }

bool PrintNa::is_overflowed() const { return _pos > _capacity; }

int PrintNa::get_length() const { return _pos; }

}  // namespace nuv::txt::out
