// UTF-16 text functions.
#pragma once

namespace nuv::txt::utf16 {

// Case-insensitive search by upper-case mapping; positions in 16-bit units.
// pos gets -1 and the answer is -3498 when the pattern is not found; an
// empty pattern answers 0 and leaves pos alone.
int find_ci(const char16_t* text_z, const char16_t* pattern_z, int& pos);

}  // namespace nuv::txt::utf16
