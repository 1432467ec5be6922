// Text helpers for log messages: quoting outside bytes safely, and bounded
// copies that always terminate inside the destination.
#pragma once

#include <string>

namespace nuv::util {

// Copies at most size - 1 bytes, each byte that is not printable ASCII as
// "~", and terminates; a cut source ends in "..." (fewer dots when the
// destination is shorter than 4). Answers the length written.
int make_printable_excerpt(char* dest, int size, const void* source, int length);

// Two upper-case hexadecimal digits and a blank per byte while room
// remains; a cut dump ends in "..." likewise. Answers the length written.
int make_hex_dump(char* dest, int size, const void* source, int length);

// Inserts a second "/" after every "/".
void double_slashes(std::string& text);

// Copy or append as much as fits into `size` characters, terminated.
void copy_bounded(char* dest, const char* source, int size);
void append_bounded(char* dest, const char* source, int size);
void copy_bounded(char16_t* dest, const char16_t* source, int size);
void append_bounded(char16_t* dest, const char16_t* source, int size);

}  // namespace nuv::util
