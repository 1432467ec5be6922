// The base of the menu widgets: the menu root and its nodes, and the items
// they hold. Item actions reach the root's receiver as a WidgetMenuBase::Event.
//
//   int Page::on_menu(nuv::wexa::WidgetMenuBase::Event& e) {   // root.set_delegate(...)
//     if (e.value == ID_DELETE) erase_selection();
//     return 0;
//   }
#pragma once

#include "nuv/wexa/WidgetBase.h"

namespace nuv::wexa {

class WidgetMenuRoot;

class WidgetMenuBase : public virtual WidgetBase {
 public:
  // What an item tells its root: the root and the item's value.
  class Event {
   public:
    Event(WidgetMenuRoot& root_, int value_) : root(&root_), value(value_) {}
    virtual ~Event() = default;

    WidgetMenuRoot* root;
    int value;
  };

  WidgetMenuBase() = default;
  ~WidgetMenuBase() override = default;
};

}  // namespace nuv::wexa
