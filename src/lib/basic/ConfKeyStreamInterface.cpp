/*
 * Turns nodes into text: the indentation as spaces and values or names, quoted when they hold
 * separators.
 */
#include "basic/ConfKeyStreamInterface.h"

#include "basic/fnc.h"

namespace basic {

int ConfKeyStreamInterface::write_to_string(std::string& out) const {
  ConfKeyIndent indent;
  return do_write_to_string(out, indent);
}

void ConfKeyStreamInterface::write_indent(std::string& out, const ConfKeyIndent& indent) {
  // Level 2 gives 6 spaces.
  out += make_repeated_char(' ', static_cast<int>(indent.get() * 3));
}

void ConfKeyStreamInterface::write_text(std::string& out, const std::string& text) {
  // "a b" is written as "a b" between double quotes; "ab" is written as it is.
  if (text.find_first_of(" \t\n,") == std::string::npos) {
    out += text;
  } else {
    out += '"';
    out += text;
    out += '"';
  }
}

}  // namespace basic
