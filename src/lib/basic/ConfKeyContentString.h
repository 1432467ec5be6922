// A text value of the settings text tree (bytes, no encoding imposed).
#pragma once

#include <string>

#include "basic/ConfKeyContentInterface.h"

namespace basic {

// Holds a single string. Copies and clones copy it whole, and a default instance holds an empty
// text, which is the value a ConfKeyData starts with.
class ConfKeyContentString : public ConfKeyContentInterface {
 public:
  ConfKeyContentString() = default;
  // Explicit, so a std::string never turns into a content value implicitly.
  explicit ConfKeyContentString(const std::string& text) : _text(text) {}
  ConfKeyContentString(const ConfKeyContentString& other) = default;
  ConfKeyContentString& operator=(const ConfKeyContentString& other) = default;

  const std::string& use_string() const { return _text; }
  void set_string(const std::string& text) { _text = text; }

  int do_write_to_string(std::string& out, ConfKeyIndent& indent) const override;
  std::unique_ptr<ConfKeyContentInterface> clone() const override;

 private:
  std::string _text;
};

}  // namespace basic
