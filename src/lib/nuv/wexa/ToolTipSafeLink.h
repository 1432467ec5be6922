// A widget's handle on its window's tool tip: the tip it showed goes away
// with the handle, unless another handle's tip has replaced it. GUI thread.
//
//   ToolTipSafeLink _tip_link{1};
//   bundle_view.show_tool_tip(_tip_link, pointer, my_rect, "Gain");
#pragma once

namespace nuv::wexa {

class BundleView;

class ToolTipSafeLink {
 public:
  // id: non-zero, tells this requester's tip from others.
  explicit ToolTipSafeLink(int id) : _id(id) {}
  ToolTipSafeLink(const ToolTipSafeLink&) = delete;
  ToolTipSafeLink& operator=(const ToolTipSafeLink&) = delete;
  virtual ~ToolTipSafeLink();

  int get() const { return _id; }
  void set(BundleView* owner) { _owner = owner; }
  BundleView* get_owner() const { return _owner; }

 private:
  int _id;
  BundleView* _owner = nullptr;
};

}  // namespace nuv::wexa
