/*
 * Holds the name and comment rules shared by every key of the settings tree, and the write entry
 * that refuses an anonymous key before handing over to the dynamic type's do_write_key. operator<<
 * goes through write_to_string, so a stream receives the same text at level 0.
 */
#include "basic/ConfKeyInterface.h"

#include <ostream>
#include <stdexcept>

namespace basic {

ConfKeyInterface::ConfKeyInterface(const std::string& name) : _name(name) { check_name_throw(); }

void ConfKeyInterface::set_name(const std::string& name) {
  _name = name;
  check_name_throw();
}

void ConfKeyInterface::set_comment(const std::string& text) {
  _comment = text;
  for (char& c : _comment) {
    if (c == '\n') c = ' ';
  }
}

// An empty name passes this check; do_write_to_string refuses it only at write time.
bool ConfKeyInterface::check_name(const std::string& name) { return name.find_first_of("/\\") == std::string::npos; }

void ConfKeyInterface::check_name_throw() const {
  if (!check_name(_name)) throw std::runtime_error("basic::ConfKeyInterface::check_name_throw() : Invalid name.");
}

std::string ConfKeyInterface::make_valid_name(const std::string& text) {
  std::string valid(text);
  for (char& c : valid) {
    // Plain byte ranges instead of a locale test: each byte of a multi-byte letter becomes '_', so
    // "é" in UTF-8 gives "__".
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum) c = '_';
  }
  return valid;
}

int ConfKeyInterface::do_write_to_string(std::string& out, ConfKeyIndent& indent) const {
  if (_name.empty()) {
    throw std::runtime_error("basic::ConfKeyInterface::do_write_to_string() : Key can't be anonymous.");
  }
  return do_write_key(out, indent);
}

std::ostream& operator<<(std::ostream& stream, const ConfKeyInterface& key) {
  std::string text;
  key.write_to_string(text);
  return stream << text;
}

}  // namespace basic
