// The special-folder token of script paths: "!WIN@[" a shell folder number
// (a C integer literal: decimal, "0x" hexadecimal, leading-zero octal) "]!",
// replaced by that folder's path. Only the first token of a text counts.
//
//   std::string out;
//   bool found = false;
//   if (PathExpander::expand_platform(out, "!WIN@[0x0017]!\\Tarvel", found) == 0 && found) { ... }
#pragma once

#include <string>

namespace nuv::pinst {

class PathExpander {
 public:
  // 0, or -1 when a token's number or folder is missing (found false). Out
  // is written only when found.
  static int expand_platform(std::string& out, const std::string& in, bool& found);
  // Out = text with the first occurrence of pattern replaced; whether it
  // occurred (out = text otherwise).
  static bool replace_first(std::string& out, const std::string& text, const std::string& pattern,
                            const std::string& replacement);
};

}  // namespace nuv::pinst
