// Everything of the settings text tree that can be written as text: keys and
// their values.
#pragma once

#include <string>

#include "basic/ConfKeyIndent.h"

namespace basic {

class ConfKeyStreamInterface {
 public:
  virtual ~ConfKeyStreamInterface() = default;

  // Appends the text of this node at indentation level 0; 0 on success.
  int write_to_string(std::string& out) const;

  // Appends the text of this node at the indentation's level; 0 on success.
  virtual int do_write_to_string(std::string& out, ConfKeyIndent& indent) const = 0;

 protected:
  // Three spaces per level.
  static void write_indent(std::string& out, const ConfKeyIndent& indent);
  // The text, between double quotes when it holds a space, a tab, a line feed
  // or a comma; nothing for an empty text.
  static void write_text(std::string& out, const std::string& text);
};

}  // namespace basic
