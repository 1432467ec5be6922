#include "WidgetTextField.h"

#include "Engine.h"
#include "SkinPicture.h"
#include "WorkspaceLayer.h"
#include "nuv/dravo/Layer.h"
#include "nuv/dravo/LayerClip.h"
#include "nuv/dravo/PrimitiveContainer.h"
#include "nuv/dravo/SprungBitmap.h"
#include "nuv/dravo/TextField.h"
#include "nuv/dravo/TransitionFunction.h"
#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/Frame.h"
#include "nuv/ulix/freetype/FontManager.h"

namespace nuv::pinst {

namespace {

const ulix::Color SELECTION_COLOR(1.f, 1.f, 213.f / 255.f, 0.f);
const ulix::Color CARET_SHOWN(1.f, 0.f);
const ulix::Color CARET_HIDDEN(0.f, 0.f);
// Each half of the caret's blink.
constexpr double BLINK_HALF = 0.5;

}  // namespace

WidgetTextField::WidgetTextField() = default;

WidgetTextField::~WidgetTextField() {
  if (_edit_frame_aptr) {
    // Ending the edit here, with nobody listening, lets go of the focus, the
    // capture and the Edit menu's commands before the frame waits for its
    // disposal with nothing left to edit.
    _edit_frame_aptr->set_owner_callback(util::Delegate());
    _edit_frame_aptr->validate_edit();
  }
}

void WidgetTextField::build() {
  dravo::PrimitiveContainer* plane_layer = find_workspace_layer(use_engine());
  ulix::Frame* plane_frame = find_workspace_frame(use_engine());

  _layer_aptr.reset(new dravo::Layer);
  _layer_aptr->_visible = false;
  if (plane_layer) plane_layer->push_back(*_layer_aptr);

  _background_aptr.reset(new dravo::SprungBitmap);
  _layer_aptr->push_back(*_background_aptr);
  _clip_aptr.reset(new dravo::LayerClip);
  _layer_aptr->push_back(*_clip_aptr);

  _text_aptr.reset(new dravo::TextField);
  _text_aptr->_selection_color = SELECTION_COLOR;
  _text_aptr->_position = wexa::Point(TEXT_INSET_X, TEXT_INSET_Y);
  _text_aptr->_size = wexa::Size(TEXT_WIDTH, TEXT_HEIGHT);
  _clip_aptr->push_back(*_text_aptr);

  _frame_aptr.reset(new ulix::Frame("WidgetTextField::_frame_aptr"));
  _frame_aptr->disable();
  if (plane_frame) plane_frame->push_back(*_frame_aptr);

  _edit_frame_aptr.reset(new FrameTextField(_scripture));
  _edit_frame_aptr->set_size(wexa::Size(TEXT_WIDTH, TEXT_HEIGHT));
  _edit_frame_aptr->set_owner_callback(util::Delegate::bind<&WidgetTextField::on_edit_event>(this));
  _frame_aptr->push_back(*_edit_frame_aptr);
}

void WidgetTextField::show() {
  if (_layer_aptr) _layer_aptr->_visible = true;
  if (_frame_aptr) _frame_aptr->enable(true);
}

void WidgetTextField::set_appearance(const std::string& sprung_path, int sprung_x, int sprung_y, int sprung_width,
                                     int sprung_height, const std::string& font_name, int font_size) {
  if (!_background_aptr) return;
  // A skin that cannot be read, or does not decode, leaves the background
  // without a picture.
  ulix::Bitmap skin;
  if (load_skin_picture(sprung_path + ".png", skin) && skin.get_width() > 0) {
    _background_aptr->_bitmap.stage(skin);
    _background_aptr->_bitmap.commit();
  }
  _background_aptr->_center_rect =
      wexa::Rect(float(sprung_x), float(sprung_y), float(sprung_width), float(sprung_height));
  ulix::Font* font = ulix::FontManager::use_instance().use_font(font_name, float(font_size));
  _scripture.clear_fonts();
  _scripture.push_font(font);
  if (_text_aptr) _text_aptr->_text = _scripture;
}

void WidgetTextField::set_bounds(int x, int y, int width, int height) {
  if (!_layer_aptr) return;
  const wexa::Size size{float(width), float(height)};
  _layer_aptr->_position = wexa::Point(float(x), float(y));
  _clip_aptr->_clip_size = size;
  _background_aptr->_size = size;
  _frame_aptr->set_origin(wexa::Point(float(x), float(y)));
  _frame_aptr->set_size(size);
}

void WidgetTextField::set_text(const std::string& text) {
  if (_edit_frame_aptr) _edit_frame_aptr->set_text(text);
}

std::string WidgetTextField::get_text() const { return _scripture.to_utf8(); }

ulix::Frame& WidgetTextField::get_focus_frame() { return *_edit_frame_aptr; }

void WidgetTextField::set_next_focus(wexa::WidgetKeyboardFocusBase& next) { link_next_focus(next); }

void WidgetTextField::on_edit_event(FrameTextField::Event& e) {
  switch (e.type) {
    case FrameTextField::Event::Type_EDIT_BEGIN:
      // Shown at once for half a second, then hidden for as long, and again.
      _text_aptr->_caret_color.post_clear_key_frames();
      _text_aptr->_caret_color.start_transition(CARET_SHOWN, BLINK_HALF, dravo::transition_step_begin);
      _text_aptr->_caret_color.start_transition(CARET_HIDDEN, BLINK_HALF, dravo::transition_step_begin);
      _text_aptr->_caret_color.start_loop();
      break;
    case FrameTextField::Event::Type_FOCUS_LOST: _text_aptr->_caret_color = CARET_HIDDEN; break;
    case FrameTextField::Event::Type_TEXT_CHANGED:
      show_selection(e);
      _text_aptr->_text = _scripture;
      scroll_to_caret(e.caret);
      break;
    case FrameTextField::Event::Type_SELECTION_CHANGED:
      show_selection(e);
      scroll_to_caret(e.caret);
      break;
    default: break;
  }
}

void WidgetTextField::show_selection(const FrameTextField::Event& e) {
  _text_aptr->_selection_start = e.anchor;
  _text_aptr->_selection_end = e.caret;
}

void WidgetTextField::scroll_to_caret(int caret) {
  FrameTextField& edit = *_edit_frame_aptr;
  const float text_width = edit.get_text_width();
  const float caret_x = edit.get_caret_x(caret);
  const float offset = edit.get_origin().x;
  // The text stands an inset to the right of the frame's space: the room
  // it has ends as far before the field's right edge, or the caret at the
  // end of a long text, and the last character's end, would be cut off.
  const float visible = _frame_aptr->get_size().w - 2 * TEXT_INSET_X;
  float new_offset = offset;
  if (visible > text_width) {
    new_offset = 0;
  } else if (offset + caret_x < 0) {
    new_offset = -caret_x;
  } else if (visible < offset + caret_x) {
    new_offset = visible - caret_x;
    if (new_offset >= 0) new_offset = 0;
  }
  if (new_offset == offset) return;
  _text_aptr->_position = wexa::Point(new_offset + TEXT_INSET_X, TEXT_INSET_Y);
  edit.set_origin(wexa::Point(new_offset, 0));
}

}  // namespace nuv::pinst
