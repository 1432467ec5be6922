// A skinned push button that signals its clicks. Its look shows the ".off"
// picture at rest, ".over" while the pointer hovers and ".on" while button 1
// is held over it; a release over it signals the Engine. The input frame is
// the union of the pictures' sizes at the button's position and takes input
// from creation; the look shows from `show`. GUI thread only.
#pragma once

#include <string>

#include "WidgetBase.h"
#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/FrameSignal.h"

namespace nuv::pinst {

class PrimButton;

class WidgetButton : public WidgetBase {
 public:
  WidgetButton();
  ~WidgetButton() override;

  void show() override;
  // Loads P + ".on.png", ".off.png" and ".over.png"; a missing one is skipped.
  virtual void load_skins(const std::string& path);
  virtual void set_position(int x, int y);

  // Null before `build`.
  PrimButton* get_prim() const { return _prim_aptr.get(); }
  ulix::FrameSignal* get_frame() const { return _frame_aptr.get(); }

 protected:
  void build() override;

 private:
  int on_enter(ulix::FrameSignal::Event& record);
  int on_leave(ulix::FrameSignal::Event& record);
  int on_drag_enter(ulix::FrameSignal::Event& record);
  int on_drag_leave(ulix::FrameSignal::Event& record);
  int on_click(ulix::FrameSignal::Event& record);
  void set_look(int state);

  dravo::AutoPrimPtr<PrimButton> _prim_aptr;
  ulix::AutoFramePtr<ulix::FrameSignal> _frame_aptr;
};

}  // namespace nuv::pinst
