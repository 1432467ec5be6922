/*
 * Writes the text through the shared text writer, with no indentation, and clones by copying the
 * whole value.
 */
#include "basic/ConfKeyContentString.h"

namespace basic {

int ConfKeyContentString::do_write_to_string(std::string& out, ConfKeyIndent& /*indent*/) const {
  write_text(out, _text);
  return 0;
}

std::unique_ptr<ConfKeyContentInterface> ConfKeyContentString::clone() const {
  return std::make_unique<ConfKeyContentString>(*this);
}

}  // namespace basic
