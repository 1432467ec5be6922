// An invisible rectangle of the current window that signals clicks. It
// takes no input until it is shown. GUI thread only.
#pragma once

#include "WidgetBase.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/FrameSignal.h"

namespace nuv::pinst {

class WidgetClickZone : public WidgetBase {
 public:
  WidgetClickZone();
  ~WidgetClickZone() override;

  void show() override;
  virtual void set_bounds(int x, int y, int width, int height);

  // Null before `build`.
  ulix::FrameSignal* get_frame() const { return _frame_aptr.get(); }

 protected:
  void build() override;

 private:
  int on_click(ulix::FrameSignal::Event& record);

  ulix::AutoFramePtr<ulix::FrameSignal> _frame_aptr;
};

}  // namespace nuv::pinst
