// A key of the settings text tree that holds one value: a text or a list.
#pragma once

#include <memory>
#include <string>

#include "basic/ConfKeyContentInterface.h"
#include "basic/ConfKeyInterface.h"

namespace basic {

class ConfKeyData : public ConfKeyInterface {
 public:
  // Empty name; the value is an empty text.
  ConfKeyData();
  explicit ConfKeyData(const std::string& name);
  ConfKeyData(const std::string& name, const std::string& text);
  ConfKeyData(const std::string& name, const ConfKeyContentInterface& content);
  ConfKeyData(const ConfKeyData& other);

  // Cast to ConfKeyContentString or ConfKeyContentMulti to read it.
  const ConfKeyContentInterface& use_content() const { return *_content; }
  ConfKeyContentInterface& use_content() { return *_content; }
  void set_content(const ConfKeyContentInterface& content) { _content = content.clone(); }
  // Takes the value without copying it (the settings reader builds keys so).
  void adopt_content(std::unique_ptr<ConfKeyContentInterface> content);

  std::unique_ptr<ConfKeyInterface> clone() const override;
  int do_write_key(std::string& out, ConfKeyIndent& indent) const override;

 private:
  std::unique_ptr<ConfKeyContentInterface> _content;  // never null
};

}  // namespace basic
