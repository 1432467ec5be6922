/*
 * Implements the single-value key. Every constructor gives the key a content, an empty text when
 * none is passed, and copies clone that content so two keys never share one. Writing puts the
 * indent, the name, " = ", the value and, if a comment is set, a tab and the comment.
 */
#include "basic/ConfKeyData.h"

#include "basic/ConfKeyContentString.h"

namespace basic {

ConfKeyData::ConfKeyData() : _content(std::make_unique<ConfKeyContentString>()) {}

ConfKeyData::ConfKeyData(const std::string& name)
    : ConfKeyInterface(name), _content(std::make_unique<ConfKeyContentString>()) {}

ConfKeyData::ConfKeyData(const std::string& name, const std::string& text)
    : ConfKeyInterface(name), _content(std::make_unique<ConfKeyContentString>(text)) {}

ConfKeyData::ConfKeyData(const std::string& name, const ConfKeyContentInterface& content)
    : ConfKeyInterface(name), _content(content.clone()) {}

ConfKeyData::ConfKeyData(const ConfKeyData& other) : ConfKeyInterface(other), _content(other._content->clone()) {}

void ConfKeyData::adopt_content(std::unique_ptr<ConfKeyContentInterface> content) {
  // A null argument is ignored, which keeps _content non-null.
  if (content) _content = std::move(content);
}

std::unique_ptr<ConfKeyInterface> ConfKeyData::clone() const { return std::make_unique<ConfKeyData>(*this); }

int ConfKeyData::do_write_key(std::string& out, ConfKeyIndent& indent) const {
  write_indent(out, indent);
  write_name(out);
  out += " = ";
  const int result = _content->do_write_to_string(out, indent);
  if (result != 0) return result;
  if (!use_comment().empty()) {
    out += "\t// ";
    out += use_comment();
  }
  return 0;
}

}  // namespace basic
