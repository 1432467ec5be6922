// Styled text wrapped into an area of a given width: lines break at break
// opportunities; a text taller than the area stops at the last line that
// fits and reports overflow, or, when growing, the area's height follows the
// text. Lays out lazily: a change of text, size or growth marks the layout
// dirty and the next query or drawing lays out from scratch.
//
//   AreaString area;
//   area.use_scripture().insert_utf8(0, "Some longer text");
//   area.update_scripture();
//   area.set_size(wexa::Size(100, 40));
//   float h = area.get_height();
#pragma once

#include <memory>

#include "nuv/ulix/Scripture.h"
#include "nuv/ulix/Typesetter.h"
#include "nuv/wexa/Rect.h"
#include "nuv/wexa/Size.h"

namespace nuv::ulix {

class Color;
class GraphicContextInterface;

class AreaString {
 public:
  AreaString();
  explicit AreaString(const Scripture& scripture);
  virtual ~AreaString() = default;
  AreaString(const AreaString&) = delete;
  AreaString& operator=(const AreaString&) = delete;

  wexa::Size get_size() const { return wexa::Size(_width, _height); }
  void set_size(const wexa::Size& size);
  void set_grow(bool grow);
  bool get_grow() const { return _grow; }

  Scripture& use_scripture() { return _scripture; }
  void mark_scripture_changed() { _scripture_changed = true; }
  void update_scripture();

  // Every line from the area's top-left corner; answers the overflow.
  bool draw(GraphicContextInterface& gc);
  // One rectangle per grapheme cluster of [first, last), in either order.
  void draw_selection(GraphicContextInterface& gc, int first, int last, const Color& color);
  // Only without a selection (caret equal to anchor).
  void draw_caret(GraphicContextInterface& gc, int caret, int anchor, const Color& color);

  float get_height();
  const wexa::Rect& get_bounding_box();
  // Lays out and answers whether the last layout ran out of height.
  bool is_overflowing();
  Typesetter& use_typesetter() { return *_typesetter; }

 private:
  void rebuild();
  void layout();

  float _width = 0;
  float _height = 0;
  bool _grow = false;
  Scripture _scripture;
  bool _scripture_changed = false;
  std::unique_ptr<Typesetter> _typesetter;
  bool _layout_dirty = true;
  bool _overflow = false;
  wexa::Rect _bounds;
};

}  // namespace nuv::ulix
