// Code-page conversion through the Windows code-page functions: from any
// code page to UTF-16 and on to another. Failures answer -2959 (logged).
//
//   std::string ansi;
//   nuv::sys::ConvString_conv_utf8_to_native(ansi, "caf\xC3\xA9", true);
#pragma once

#include <string>

namespace nuv::sys {

// `used_default` (may be null) reports that a character had no equivalent
// in the destination code page and was replaced.
int ConvString_conv_multipurpose(std::string& out, const char* source, unsigned dest_code_page,
                                 unsigned source_code_page, int* used_default);

// ANSI code page to UTF-8.
int ConvString_conv_native_to_utf8(std::string& out, const char* source);

// UTF-8 to the ANSI code page. Unless `accept_lossy`, a character without an
// equivalent answers -2959 (the output is written all the same).
int ConvString_conv_utf8_to_native(std::string& out, const char* source, bool accept_lossy);

}  // namespace nuv::sys
