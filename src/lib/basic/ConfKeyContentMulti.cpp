/*
 * Implements the list value. Copies clone each element, so two lists never share one, and
 * assignment builds the whole copy before it swaps it in. Writing wraps the elements in braces.
 * Lists of fewer than eight elements stay on one line with spaces between elements; longer lists
 * put each element on its own line, one indent level deeper. With three elements the output is
 * '{', a space, each element followed by a space, then '}'. An empty list gives '{ }'.
 */
#include "basic/ConfKeyContentMulti.h"

namespace basic {

ConfKeyContentMulti::ConfKeyContentMulti(const ConfKeyContentMulti& other) : ConfKeyContentInterface(other) {
  _elements.reserve(other._elements.size());
  for (const auto& element : other._elements) _elements.push_back(element->clone());
}

ConfKeyContentMulti& ConfKeyContentMulti::operator=(const ConfKeyContentMulti& other) {
  if (this != &other) {
    // Every copy exists before the old elements go.
    ConfKeyContentMulti copy(other);
    // The old elements leave with copy at the end of this scope. If a clone throws, this list is
    // left as it was.
    _elements.swap(copy._elements);
  }
  return *this;
}

void ConfKeyContentMulti::set_content(int index, const ConfKeyContentInterface& content) {
  // The element that was at index is released when its clone replaces it.
  _elements[static_cast<size_t>(index)] = content.clone();
}

void ConfKeyContentMulti::push_back(const ConfKeyContentInterface& content) { _elements.push_back(content.clone()); }

void ConfKeyContentMulti::adopt_back(std::unique_ptr<ConfKeyContentInterface> content) {
  _elements.push_back(std::move(content));
}

void ConfKeyContentMulti::erase(int index) { _elements.erase(_elements.begin() + index); }

int ConfKeyContentMulti::do_write_to_string(std::string& out, ConfKeyIndent& indent) const {
  // Eight elements and more: one element per line, one level deeper.
  const bool on_lines = _elements.size() >= 8;
  const char sep = on_lines ? '\n' : ' ';
  out += '{';
  out += sep;
  if (on_lines) indent.increment();
  for (const auto& element : _elements) {
    if (on_lines) write_indent(out, indent);
    const int result = element->do_write_to_string(out, indent);
    // An element's error stops the write, and out keeps the text written so far.
    if (result != 0) return result;
    out += sep;
  }
  if (on_lines) {
    indent.decrement();
    write_indent(out, indent);
  }
  out += '}';
  return 0;
}

std::unique_ptr<ConfKeyContentInterface> ConfKeyContentMulti::clone() const {
  return std::make_unique<ConfKeyContentMulti>(*this);
}

}  // namespace basic
