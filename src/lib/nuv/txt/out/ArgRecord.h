#pragma once

#include <cstdint>

namespace nuv::txt::out {

// One stored argument of the formatter. Strings and type names are referred
// to, never copied: the caller keeps them alive until the text is produced.
struct ArgRecord {
  enum Kind : int {
    Kind_INT = 0,     // signed 64-bit value in `i`
    Kind_FLOAT = 1,   // double in `d`
    Kind_STRING = 2,  // zero-terminated string in `s`
    Kind_TYPE = 3,    // std::type_info in `p`
    Kind_UINT = 4,    // unsigned 64-bit value in `u`
  };

  int kind = Kind_INT;
  union {
    std::int64_t i;
    std::uint64_t u;
    double d;
    const char* s;
    const void* p;
  } value{0};
  int extra[4] = {0, 0, 0, 0};  // read by "!" and "$k" in the argument's own modifiers
};

}  // namespace nuv::txt::out
