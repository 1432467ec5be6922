// A node of a popup menu's tree: a caption and a visible flag. Items, lists
// and delimiters are plain objects owned by the code that builds the menu;
// the toolkit never deletes them. A node that is not visible is left out when
// the popup is built. GUI thread.
//
//   pengui::MenuList root;
//   pengui::MenuItem open_item("Open...", false, true, false);
//   root.push_back(&open_item);
//   pengui::MenuRequest request(&root, pengui::Point(0, 0));   // up to the window
#pragma once

#include <string>

namespace pengui {

class MenuNodeInterface {
 public:
  MenuNodeInterface() = default;
  explicit MenuNodeInterface(const char* caption_ptr) : _caption(caption_ptr ? caption_ptr : "") {}
  MenuNodeInterface(const MenuNodeInterface&) = default;
  MenuNodeInterface& operator=(const MenuNodeInterface&) = default;
  virtual ~MenuNodeInterface() = default;

  void set_caption(const char* caption_ptr) { _caption = caption_ptr ? caption_ptr : ""; }
  std::string& use_caption() { return _caption; }
  const std::string& use_caption() const { return _caption; }
  void set_visible(bool flag) { _visible = flag; }
  bool is_visible() const { return _visible; }

 private:
  std::string _caption;
  bool _visible = true;
};

}  // namespace pengui
