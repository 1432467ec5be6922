// A list value of the settings text tree: an ordered list of texts and lists.
// Every element is owned; inserting stores a deep copy of the argument.
//
//   basic::ConfKeyContentMulti list;
//   list.push_back(basic::ConfKeyContentString("0_Cutoff_Freq"));
//   section.set_key(basic::ConfKeyData("parameter_reorder_map", list));
#pragma once

#include <memory>
#include <vector>

#include "basic/ConfKeyContentInterface.h"

namespace basic {

class ConfKeyContentMulti : public ConfKeyContentInterface {
 public:
  ConfKeyContentMulti() = default;
  ConfKeyContentMulti(const ConfKeyContentMulti& other);
  ConfKeyContentMulti& operator=(const ConfKeyContentMulti& other);

  int get_size() const { return static_cast<int>(_elements.size()); }
  // 0 <= index < get_size().
  const ConfKeyContentInterface& use_content(int index) const { return *_elements[static_cast<size_t>(index)]; }
  ConfKeyContentInterface& use_content(int index) { return *_elements[static_cast<size_t>(index)]; }
  void set_content(int index, const ConfKeyContentInterface& content);
  void push_back(const ConfKeyContentInterface& content);
  void erase(int index);
  void clear() { _elements.clear(); }

  int do_write_to_string(std::string& out, ConfKeyIndent& indent) const override;
  std::unique_ptr<ConfKeyContentInterface> clone() const override;

  // Appends an element without copying it (the settings reader builds lists
  // this way).
  void adopt_back(std::unique_ptr<ConfKeyContentInterface> content);

 private:
  std::vector<std::unique_ptr<ConfKeyContentInterface>> _elements;
};

}  // namespace basic
