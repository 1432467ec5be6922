#pragma once

#include "nuv/txt/out/ArgBase.h"

namespace nuv::txt::out {

// Prints a string, cut to the width and padded by the alignment.
class ArgString : public ArgBase {
public:
  ArgString(PrintInterface& dev, const FmtInfo& fmt, const char* str_ptr, int len);

  void print();

private:
  const char* _str_ptr;
  int _len;
  int _first = 0;
  int _nbr_printed = 0;
  int _lead_pad = 0;
  int _trail_pad = 0;
  char _lead_char = ' ';
};

}  // namespace nuv::txt::out
