// A skinned toggle that signals its clicks and whose state the script sets.
// While button 1 is held over it, it already shows the state the release
// will commit; moving off before the release shows the committed state
// again and commits nothing. The pointer over it shows the ".over" picture
// of the state shown. The input frame takes input from creation; the look
// shows from `show`. GUI thread only.
#pragma once

#include <string>

#include "WidgetBase.h"
#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/FrameSignal.h"

namespace nuv::pinst {

class PrimFlipFlop;

class WidgetFlipFlop : public WidgetBase {
 public:
  WidgetFlipFlop();
  ~WidgetFlipFlop() override;

  void show() override;
  // Loads P + ".on.png", ".on.over.png", ".off.png" and ".off.over.png"; a
  // missing one is skipped.
  virtual void load_skins(const std::string& path);
  virtual void set_position(int x, int y);
  // The script's choice: shown and committed, never signalled.
  virtual void set_state(bool on);

  bool get_state() const { return _state; }
  // Null before `build`.
  PrimFlipFlop* get_prim() const { return _prim_aptr.get(); }
  ulix::FrameSignal* get_frame() const { return _frame_aptr.get(); }

 protected:
  void build() override;

 private:
  int on_enter(ulix::FrameSignal::Event& record);
  int on_leave(ulix::FrameSignal::Event& record);
  int on_drag_enter(ulix::FrameSignal::Event& record);
  int on_drag_leave(ulix::FrameSignal::Event& record);
  int toggle(ulix::FrameSignal::Event& record);

  dravo::AutoPrimPtr<PrimFlipFlop> _prim_aptr;
  ulix::AutoFramePtr<ulix::FrameSignal> _frame_aptr;
  bool _state = false;
};

}  // namespace nuv::pinst
