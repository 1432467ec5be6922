// The thumb of the vertical scroll bar beside the installer's scrolled
// pictures: a nine-part skin as long as the visible share of the content
// (16 pixels at least), placed by the scroll position along the bar's
// height and filling its width. The track is not drawn; a content that fits
// its view shows no thumb. Bounds: the size.
//
//   auto* thumb = new PrimScrollBar;                       // GUI thread
//   thumb->_skin.stage(skin);
//   thumb->_skin.commit();
//   thumb->_sprung_rect = wexa::Rect(3, 3, 1, 1);
//   thumb->_size = wexa::Size(7, 217);
//   thumb->_content_size = 1316;
//   thumb->_view_size = 217;
//   thumb->_position = 0;
#pragma once

#include "nuv/dravo/Sizable.h"
#include "nuv/dravo/TypeBitmap.h"
#include "nuv/dravo/TypeFloat.h"
#include "nuv/dravo/TypeRect.h"
#include "nuv/wexa/Rect.h"

namespace nuv::pinst {

class PrimScrollBar : public dravo::Sizable {
 public:
  // The shortest thumb, in pixels.
  static constexpr float MIN_THUMB = 16;

  PrimScrollBar();
  ~PrimScrollBar() override = default;

  // Render thread.
  void display(dravo::GraphicContext& gc) override;

  dravo::TypeFloat<PrimScrollBar> _content_size;
  dravo::TypeFloat<PrimScrollBar> _position;
  dravo::TypeFloat<PrimScrollBar> _view_size;
  dravo::TypeBitmap<PrimScrollBar> _skin;
  // The centre cell of the skin, in skin pixels.
  dravo::TypeRect<PrimScrollBar> _sprung_rect;

 private:
  void look_changed() { invalidate_bounds(); }
};

}  // namespace nuv::pinst
