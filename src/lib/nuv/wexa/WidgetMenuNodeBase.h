// A menu widget holding item widgets, stacked in list order into columns
// of the height it is given: an item that does not fit under the one before
// starts a new column, one column width (the widest item) to the right.
// Hidden items take no place in the columns, but still count for the column
// width and for the size the node asks for (the widest item by the sum of
// the heights).
//
//   node.push_back(item_a);
//   node.push_back(item_b);
//   node.set_size(wexa::Size(120, 40));   // items flow into columns 40 high
//
// GUI thread only. The concrete node gives slot 0 its frame and layer.
#pragma once

#include "nuv/wexa/WidgetListBase.h"
#include "nuv/wexa/WidgetMenuBase.h"

namespace nuv::wexa {

class WidgetMenuNodeBase : public WidgetMenuBase, public WidgetListBase {
 public:
  WidgetMenuNodeBase() = default;
  ~WidgetMenuNodeBase() override = default;

  // The cached bounds are recomputed, and the request goes up.
  void invalidate_layout() override;
  // Lays the items out; answers whether any of them asked for more.
  bool set_size(const Size& size) override;
  // (0, 0, widest item, sum of the item heights).
  void get_layout_bounds(Rect& out) override;
  void get_layout_margin(Rect& out) override { out = Rect(); }

 protected:
  void mark_layout_dirty() { _layout_dirty = true; }

 private:
  bool _layout_dirty = true;
  Rect _layout_cache;
};

}  // namespace nuv::wexa
