// A scroll view: clips a scrollable content to its rectangle and moves it.
// The wheel over the view scrolls by 28 pixels a notch; an attached scroll
// bar is told the numbers after every scroll and resize. The scroll
// position S is minus the content's offset and stays in [0, C - V] for a
// content taller than the view. GUI thread only.
//
//   BundleScroll scroll;
//   BundleScrollBar bar(scroll, engine);
//   BundleImage picture(engine);
//   picture.set_image("rsrc://nuv.license");
//   scroll.set_content(picture);
//   scroll.set_scroll_bar(bar);
//   scroll.set_bounds(wexa::Rect(0, 0, 395, 217));
//
// The content and the bar are not owned: whoever made the three keeps them
// together and lets them go together.
#pragma once

#include "FrameScroll.h"
#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/dravo/Layer.h"
#include "nuv/dravo/LayerClip.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/wexa/Bundle.h"
#include "nuv/wexa/Point.h"
#include "nuv/wexa/Rect.h"

namespace nuv::pinst {

class BundleScrollable;
class BundleScrollBar;

class BundleScroll : public wexa::Bundle {
 public:
  // How far one wheel notch moves the content, in pixels.
  static constexpr float WHEEL_STEP = 28;

  BundleScroll();
  ~BundleScroll() override;

  void set_content(BundleScrollable& content);
  void set_scroll_bar(BundleScrollBar& bar);
  void set_bounds(const wexa::Rect& bounds);

  // Minus the content's offset; (0, 0) without content.
  wexa::Point get_scroll() const;
  // Only the vertical component is used, clamped.
  void set_scroll(const wexa::Point& scroll);
  // In notches, positive when the wheel turns away from the user.
  void scroll_by_wheel(const wexa::Point& delta);
  void update_scroll_bar();

 private:
  float clamp(float offset_y) const;
  void move_content(float offset_y);

  ulix::AutoFramePtr<FrameScroll> _frame_aptr;
  dravo::AutoPrimPtr<dravo::LayerClip> _clip_aptr;
  ulix::AutoFramePtr<ulix::Frame> _content_frame_aptr;
  dravo::AutoPrimPtr<dravo::Layer> _content_layer_aptr;
  BundleScrollable* _content = nullptr;
  BundleScrollBar* _scroll_bar = nullptr;
};

}  // namespace nuv::pinst
