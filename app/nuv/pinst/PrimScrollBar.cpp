#include "PrimScrollBar.h"

#include "nuv/dravo/AutoOrigin.h"
#include "nuv/dravo/SprungDisplay.h"
#include "nuv/ulix/directx/SprungImage.h"

namespace nuv::pinst {

PrimScrollBar::PrimScrollBar()
    : _content_size(this, &PrimScrollBar::look_changed),
      _position(this, &PrimScrollBar::look_changed),
      _view_size(this, &PrimScrollBar::look_changed),
      _skin(this, &PrimScrollBar::look_changed),
      _sprung_rect(this, &PrimScrollBar::look_changed) {}

namespace {

// Where the thumb lies along a bar of the height, for the content length,
// scroll position and view length; false when no thumb shows.
bool get_thumb(float height, float content, float position, float view, float& top, float& length) {
  if (!(view <= content && content > 0 && view > 0)) return false;
  length = height * view / content;
  if (length < PrimScrollBar::MIN_THUMB) length = PrimScrollBar::MIN_THUMB;
  const float travel = height - length - 1;
  // Also what a content that just fits gives: no room to move.
  if (!(travel > 1)) return false;
  top = position * travel / (content - view) + 1;
  if (top < 1) {
    top = 1;
  } else if (top > height - length) {
    top = height - length;
  }
  return true;
}

}  // namespace

void PrimScrollBar::display(dravo::GraphicContext& gc) {
  dravo::AutoOrigin origin(*this, gc);
  const wexa::Size size = _size.get_current();
  float top = 0;
  float length = 0;
  if (!get_thumb(size.h, _content_size.get_current(), _position.get_current(), _view_size.get_current(), top,
                 length))
    return;
  // The cell textures live for this display only.
  const ulix::SprungImage image(gc.get(), _skin.use_bitmap(), _sprung_rect.get_current(), 0, 0, 1);
  dravo::SprungDisplay thumb(&image);
  thumb.set_rect(0, top, size.w, length);
  thumb.scale_border = true;
  thumb.pixel_margin = false;
  thumb.hint = true;
  thumb.hint_corners = false;
  thumb.display(gc);
}

}  // namespace nuv::pinst
