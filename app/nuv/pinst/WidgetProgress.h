// The install page's progress bar: a nine-part skin stretched to the
// fraction of its width that the install has reached, pulsing (its opacity
// dipping to half and back once a second) from its showing until
// `stop_glowing` fades the pulse out within half a second. The Engine sends
// the install's progress to the last one created. GUI thread only.
//
//   bar->bind(engine, id);
//   bar->set_skin("rsrc://nuv.progress", 2, 5, 45, 5);   // NUV.PROGRESS.PNG
//   bar->set_bounds(75, 206, 350, 11);
//   bar->show();                                         // and glows
//   bar->set_value(0.5f);
//   bar->stop_glowing();
#pragma once

#include <string>

#include "WidgetBase.h"
#include "nuv/dravo/AutoPrimPtr.h"

namespace nuv::pinst {

class PrimProgress;

class WidgetProgress : public WidgetBase {
 public:
  WidgetProgress();
  ~WidgetProgress() override;

  void show() override;
  // The skin as an image's picture is loaded; its centre cell, in skin
  // pixels, is set whether or not the picture could be read.
  virtual void set_skin(const std::string& sprung_path, int sprung_x, int sprung_y, int sprung_width,
                        int sprung_height);
  virtual void set_bounds(int x, int y, int width, int height);
  // 0 to 1; not clamped.
  virtual void set_value(float fraction);
  virtual void stop_glowing();

 protected:
  void build() override;

 private:
  dravo::AutoPrimPtr<PrimProgress> _prim_aptr;
};

}  // namespace nuv::pinst
