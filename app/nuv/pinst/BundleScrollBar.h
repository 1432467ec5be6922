// A scroll bar beside a scroll view: a skinned thumb (PrimScrollBar) in a
// layer of its own, and the frame that lets the thumb be dragged. The scroll
// view feeds it the numbers; a drag scrolls the view. Vertical; the
// horizontal orientation is there for a caller that sets it. GUI thread
// only.
//
//   BundleScrollBar bar(scroll, engine);
//   bar.set_skin("rsrc://nuv.scroll.handle", 2, 2, 3, 3);
//   bar.set_bounds(wexa::Rect(395, 0, 7, 217));
#pragma once

#include <string>

#include "FrameScrollBar.h"
#include "PrimScrollBar.h"
#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/dravo/Layer.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/wexa/Bundle.h"
#include "nuv/wexa/Rect.h"

namespace nuv::pinst {

class BundleScroll;
class Engine;

class BundleScrollBar : public wexa::Bundle {
 public:
  BundleScrollBar(BundleScroll& target, Engine& engine);
  ~BundleScrollBar() override;

  bool is_horizontal() const { return _orientation == 1; }

  // The drawn thumb and the frame's hit area both follow.
  void set_content_size(float size);
  void set_position(float position);
  void set_view_size(float size);

  // Scrolls the view along the bar's axis (the view clamps).
  void scroll_to(float value);

  // The thumb's picture (path + ".png") and its centre cell, in skin
  // pixels. A missing picture keeps the old one; bytes that are not a
  // picture empty it.
  void set_skin(const std::string& path, int x, int y, int w, int h);
  void set_bounds(const wexa::Rect& bounds);

  FrameScrollBar& use_frame() const { return *_frame_aptr; }
  PrimScrollBar& use_thumb() const { return *_prim_aptr; }

 private:
  ulix::AutoFramePtr<FrameScrollBar> _frame_aptr;
  dravo::AutoPrimPtr<dravo::Layer> _layer_aptr;
  dravo::AutoPrimPtr<PrimScrollBar> _prim_aptr;
  int _orientation = 0;  // 0 vertical, 1 horizontal
  BundleScroll& _scroll;
  Engine& _engine;
};

}  // namespace nuv::pinst
