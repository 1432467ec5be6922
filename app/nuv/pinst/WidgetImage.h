// A picture placed in the current window: a page background or a logo,
// loaded from a script URL followed by ".png" and replaceable at any time.
// It takes no input. Hidden until `show`. GUI thread only; the drawing
// travels to the render thread as transactions.
//
//   image->bind(engine, id);                    // hidden, in the window
//   image->set_image("rsrc://nuv.welcome");     // NUV.WELCOME.PNG
//   image->set_position(0, 0);
//   image->show();                              // at the next synchronize
#pragma once

#include <string>

#include "WidgetBase.h"
#include "nuv/dravo/AutoPrimPtr.h"

namespace nuv::dravo {
class Bitmap;
}

namespace nuv::pinst {

class WidgetImage : public WidgetBase {
 public:
  WidgetImage();
  ~WidgetImage() override;

  void show() override;
  // A picture that cannot be read leaves the one shown; one that is read
  // but does not decode makes it empty.
  virtual void set_image(const std::string& path);
  virtual void set_position(int x, int y);

 protected:
  void build() override;

 private:
  dravo::AutoPrimPtr<dravo::Bitmap> _prim_aptr;
};

}  // namespace nuv::pinst
