// A named entry of the settings text tree. A multi key (ConfKeyMulti) holds
// an ordered list of child keys, a data key (ConfKeyData) one value. Names
// are byte strings without '/' and '\', compared byte for byte; a key may
// carry a one-line comment, which the writer emits and the reader skips.
//
//   basic::ConfKeyMulti section("Velbrin_config_section");
//   section.set_data_string("midi/port_in/name", "none");
//   std::string text;
//   section.write_to_string(text);
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "basic/ConfKeyStreamInterface.h"

namespace basic {

class ConfKeyInterface : public ConfKeyStreamInterface {
 public:
  // Empty name, without a name check.
  ConfKeyInterface() = default;
  // Throws std::runtime_error when the name holds '/' or '\'.
  explicit ConfKeyInterface(const std::string& name);
  ConfKeyInterface(const ConfKeyInterface& other) = default;
  ConfKeyInterface& operator=(const ConfKeyInterface& other) = delete;

  const std::string& use_name() const { return _name; }
  // Stores the name, then checks it (the name stays stored when it throws).
  void set_name(const std::string& name);
  const std::string& use_comment() const { return _comment; }
  // Line feeds become spaces.
  void set_comment(const std::string& text);

  static bool check_name(const std::string& name);
  void check_name_throw() const;
  // Every character other than A-Z, a-z and 0-9 becomes '_'.
  static std::string make_valid_name(const std::string& text);

  // Throws std::runtime_error for a key without a name.
  int do_write_to_string(std::string& out, ConfKeyIndent& indent) const override;

  // A deep copy of the dynamic type.
  virtual std::unique_ptr<ConfKeyInterface> clone() const = 0;
  virtual int do_write_key(std::string& out, ConfKeyIndent& indent) const = 0;

 protected:
  // The name, quoted like a text value.
  void write_name(std::string& out) const { write_text(out, _name); }

 private:
  std::string _name;
  std::string _comment;
};

std::ostream& operator<<(std::ostream& stream, const ConfKeyInterface& key);

}  // namespace basic
