// One line of styled text with its boxes, for short labels and tool tips:
// laid out with a maximum width of 1,000,000 pixels, so it breaks only at a
// mandatory break and shows the first line. Lays out lazily: a rebuild marks
// the layout dirty and the next query or drawing lays out.
//
//   LabelString label("Cousine", 14, std::string("Next"), Color(1.0f, 0, 0, 0));
//   wexa::Rect box = label.get_bounding_box();   // around an origin on the baseline
#pragma once

#include <memory>
#include <string>

#include "nuv/ulix/Color.h"
#include "nuv/ulix/Scripture.h"
#include "nuv/ulix/Typesetter.h"
#include "nuv/wexa/Rect.h"

namespace nuv::ulix {

class Font;
class GraphicContextInterface;

class LabelString {
 public:
  LabelString();
  LabelString(Font* font, const std::u32string& text, const Color& color);
  LabelString(const std::string& font_name, float size, const std::u32string& text, const Color& color);
  LabelString(const std::string& font_name, float size, const std::string& utf8, const Color& color);
  LabelString(Font* font, const std::string& utf8, const Color& color);
  explicit LabelString(const Scripture& scripture);
  virtual ~LabelString() = default;
  LabelString(const LabelString&) = delete;
  LabelString& operator=(const LabelString&) = delete;

  Scripture& use_scripture() { return _scripture; }
  const Scripture& get_scripture() const { return _scripture; }
  void update_scripture();

  // The first line with its baseline at the context's origin; a trailing
  // empty line below it.
  void draw(GraphicContextInterface& gc);

  const wexa::Rect& get_bounding_box();
  const wexa::Rect& get_ink_box();
  Typesetter& use_typesetter() { return *_typesetter; }

 private:
  void build(Font* font, const std::u32string& text, const Color& color);
  void rebuild();
  void layout();

  Scripture _scripture;
  int _scripture_changed = 0;
  std::unique_ptr<Typesetter> _typesetter;
  bool _layout_dirty = true;
  wexa::Rect _bounds;
  wexa::Rect _ink_bounds;
};

}  // namespace nuv::ulix
