#pragma once

#include "nuv/txt/out/PrintInterface.h"

namespace nuv::txt::out {

// Formatter writing into a character buffer owned by the caller; it never
// allocates. The buffer holds capacity characters plus the terminating zero.
// A longer text is cut at the capacity: is_overflowed() tells, get_length()
// gives the length the whole text would have had.
class PrintNa : public PrintInterface {
public:
  PrintNa(char* buf_ptr, int capacity);

  void begin() override;
  void put_char(char c) override;
  void put_chars(const char* text, int len) override;
  void terminate() override;
  void reset() override;
  bool is_overflowed() const override;
  int get_length() const override;

private:
  char* _buf_ptr;
  int _capacity;
  int _pos = 0;
};

}  // namespace nuv::txt::out
