// A picture larger than its box, scrolled with the wheel and a skinned
// vertical scroll bar on the box's right edge (the licence text). It takes
// no input until it is shown, and never signals the script. GUI thread
// only.
#pragma once

#include <memory>
#include <string>

#include "WidgetBase.h"
#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/dravo/Layer.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/Frame.h"

namespace nuv::pinst {

class BundleImage;
class BundleScroll;
class BundleScrollBar;

class WidgetScrollImage : public WidgetBase {
 public:
  WidgetScrollImage();
  ~WidgetScrollImage() override;

  void show() override;
  // The picture (path + ".png"), and the bar's thumb skin (scroll path +
  // ".png") with its centre cell in skin pixels.
  virtual void set_content(const std::string& path, const std::string& scroll_path, int sb_sprung_x,
                           int sb_sprung_y, int sb_sprung_w, int sb_sprung_h);
  // The box in the window; the bar takes its right sb_width pixels.
  virtual void set_bounds(int x, int y, int width, int height, int sb_width);

  // Null before `build`.
  BundleScroll* get_scroll() const { return _scroll.get(); }
  BundleScrollBar* get_scroll_bar() const { return _scroll_bar.get(); }
  BundleImage* get_image() const { return _image.get(); }
  ulix::Frame* get_frame() const { return _frame_aptr.get(); }
  dravo::Layer* get_layer() const { return _layer_aptr.get(); }

 protected:
  void build() override;

 private:
  void release_bundles();

  ulix::AutoFramePtr<ulix::Frame> _frame_aptr;
  dravo::AutoPrimPtr<dravo::Layer> _layer_aptr;
  std::unique_ptr<BundleScroll> _scroll;
  std::unique_ptr<BundleScrollBar> _scroll_bar;
  std::unique_ptr<BundleImage> _image;
};

}  // namespace nuv::pinst
