/*
 * Edits a Scripture through a one-line field and reports each step to its owner. The constructor
 * wires mouse and keyboard handlers into one dispatcher, begin_edit takes the keyboard and mouse
 * and binds the Edit menu commands, and the edit ends through validate_edit, end_edit or
 * lose_edit. Every text change is bracketed by the Scripture's begin_edit and end_edit and then
 * goes through text_changed, which rebuilds the Typesetter and marks the lines dirty; layout runs
 * lazily from char_at and get_caret_x. Anchor and caret are indices into the Scripture, and each
 * report carries their values at the moment it is made.
 */
#include "FrameTextField.h"

#include <algorithm>
#include <utility>

#include "nuv/txt/utf8/fnc.h"
#include "nuv/ulix/Application.h"
#include "nuv/ulix/Data.h"
#include "nuv/ulix/MenuItem.h"

namespace nuv::pinst {

namespace {

// The key is the letter's offset from 'A' with the Ctrl modifier added: 'C' gives offset 2. Only
// uppercase letters give offsets 0 to 25.
ulix::Key ctrl_letter(char letter) { return ulix::Key(ulix::Key::_ctrl, ulix::Key(letter - 'A')); }

// What typing may insert: the characters the keyboard sends for Enter,
// Escape, Backspace and the like stay out of the text. They are all single
// bytes in UTF-8, never part of a longer sequence.
std::string without_control_characters(const std::string& typed) {
  std::string kept;
  kept.reserve(typed.size());
  for (char c : typed) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Bytes from 0x20 up are kept, except 0x7F, so bytes 0x80 and above pass and multi-byte
    // sequences stay whole: "a\tb" becomes "ab".
    if (b >= 0x20 && b != 0x7F) kept.push_back(c);
  }
  return kept;
}

}  // namespace

const char* const FrameTextField::IBEAM_IMAGE = "nuv.cursor.ibeam.png";
const wexa::Point FrameTextField::IBEAM_HOT_SPOT(3, 8);

FrameTextField::FrameTextField(ulix::Scripture& text)
    : Frame("FrameTextField"),
      _dispatcher(*this),
      _scripture_ptr(&text),
      _typesetter_aptr(new ulix::Typesetter(&text)) {
  auto& mouse = _dispatcher.use_mouse();
  // Two click counts: a third click in a row is a single press again.
  mouse.set_click_period(1, 2);
  // Single and double presses and double releases are set for passes 0 and 1, while single
  // release, drag and move are set for pass 0 alone.
  for (int pass = 0; pass <= 1; ++pass) {
    mouse.set_press_handler_at(pass, 1, 1, &FrameTextField::on_press);
    mouse.set_press_handler_at(pass, 1, 2, &FrameTextField::on_double_press);
    mouse.set_release_handler_at(pass, 1, 2, &FrameTextField::on_double_release);
  }
  mouse.set_release_handler_at(0, 1, 1, &FrameTextField::on_release);
  mouse.set_drag_handler_at(0, 1, 1, &FrameTextField::on_drag);
  mouse.set_move_handler(0, &FrameTextField::on_move);
  auto& keyboard = _dispatcher.use_keyboard();
  keyboard.set_key_down_handler(0, &FrameTextField::on_key);
  keyboard.set_key_repeat_handler(0, &FrameTextField::on_key);
  keyboard.set_key_up_handler(0, &FrameTextField::on_key_up);
  keyboard.set_characters_handler(0, &FrameTextField::on_characters);
  keyboard.set_focus_request_handler(&FrameTextField::on_focus_request);
  _dispatcher.use_user_input().set_handler(&FrameTextField::on_input_lost);
  add_event_dispatcher(_dispatcher);
}

FrameTextField::~FrameTextField() {
  // Cleared first, so send drops any report made while the dispatcher is being removed.
  _owner_callback.clear();
  remove_event_dispatcher(_dispatcher);
}

// --- Reports.

FrameTextField::Event FrameTextField::make_report(int type) {
  // A snapshot: a report made before validate_edit still carries the selection as it was when the
  // key arrived.
  Event e;
  e.frame = this;
  e.type = type;
  e.anchor = _anchor;
  e.caret = _caret;
  return e;
}

void FrameTextField::send(Event report) {
  if (_owner_callback.is_set()) _owner_callback.call(report);
}

void FrameTextField::text_changed() {
  // A fresh Typesetter over the same Scripture discards the old lines; the next layout call
  // rebuilds them.
  _typesetter_aptr = std::make_unique<ulix::Typesetter>(_scripture_ptr);
  _layout_dirty = true;
  report(Event::Type_TEXT_CHANGED);
}

// --- Layout and geometry.

void FrameTextField::layout() {
  // Only text_changed sets the flag, so the lines keep the width that was current at the first
  // query after the last text change.
  if (!_layout_dirty) return;
  _typesetter_aptr->clear_lines();
  const int length = _scripture_ptr->get_length();
  const float width = get_size().w;
  int start = 0;
  while (start < length) {
    int end = start;
    float height = 0;
    _typesetter_aptr->find_line_break(start, width, end, height);
    // A break that does not move on would never end.
    if (end <= start) end = length;
    // Lines cover the text back to back: each one starts where the previous one ended, until the
    // whole length is used.
    _typesetter_aptr->add_line(start, end);
    start = end;
  }
  _layout_dirty = false;
}

float FrameTextField::get_caret_x(int index) {
  layout();
  return _typesetter_aptr->get_caret_position(index, 0, 0).x;
}

// The caret x after the last character: for a three-character text this is get_caret_x(3).
float FrameTextField::get_text_width() { return get_caret_x(_scripture_ptr->get_length()); }

bool FrameTextField::is_visible_point(const wexa::Point& p) const {
  const wexa::Size& size = get_size();
  if (!(p.x >= 0 && p.y >= 0 && p.x < size.w && p.y < size.h)) return false;
  // The frame is made far wider than its input area, which shows only a
  // window of it: a point beyond that window belongs to whatever lies there.
  if (get_parents().empty()) return true;
  const Frame& parent = *get_parents().front();
  // The point is moved into the first parent's space by the frame's origin. With origin (-100, 0),
  // x = 150 becomes 50, which is visible in a parent 200 wide.
  const wexa::Point q(p.x + get_origin().x, p.y + get_origin().y);
  const wexa::Size& area = parent.get_size();
  return q.x >= 0 && q.y >= 0 && q.x < area.w && q.y < area.h;
}

int FrameTextField::char_at(const wexa::Point& p) {
  layout();
  return _typesetter_aptr->find_char_at_position(p.x, p.y);
}

// --- Text.

void FrameTextField::set_text(const std::string& utf8) {
  _scripture_ptr->begin_edit();
  _scripture_ptr->clear();
  _scripture_ptr->insert_utf8(0, utf8);
  _scripture_ptr->end_edit();
  // Both ends go to the end of the text, so nothing is selected afterwards.
  _anchor = _caret = _scripture_ptr->get_length();
  text_changed();
}

void FrameTextField::select_all() {
  const int length = _scripture_ptr->get_length();
  // With an empty text the selection is left alone and no report is sent.
  if (length == 0) return;
  _anchor = 0;
  _caret = length;
  report(Event::Type_SELECTION_CHANGED);
}

void FrameTextField::erase_selection() {
  if (_anchor == _caret) return;
  const int first = std::min(_anchor, _caret);
  const int last = std::max(_anchor, _caret);
  _scripture_ptr->begin_edit();
  _scripture_ptr->erase(first, last);
  _scripture_ptr->end_edit();
  // Both ends collapse to the lower one: with anchor 5 and caret 2, the range [2, 5) is erased and
  // both become 2.
  _anchor = _caret = first;
  text_changed();
}

void FrameTextField::insert_text(const std::string& utf8) {
  erase_selection();
  const int before = _scripture_ptr->get_length();
  _scripture_ptr->begin_edit();
  _scripture_ptr->insert_utf8(_anchor, utf8);
  _scripture_ptr->end_edit();
  // The anchor moves by the change in length, not by the byte count. A character of several bytes
  // advances it by one, and decoding stops at the first invalid sequence.
  _anchor += _scripture_ptr->get_length() - before;
  _caret = _anchor;
  text_changed();
}

// --- Clipboard.

bool FrameTextField::copy() {
  if (_anchor == _caret) return false;
  const int first = std::min(_anchor, _caret);
  const int last = std::max(_anchor, _caret);
  std::string text;
  for (int i = first; i < last; ++i) {
    std::string one;
    // A character that fails to convert is skipped, and the rest is still copied.
    if (txt::utf8::conv_char_to_str(one, static_cast<int>(_scripture_ptr->get_char(i))) == 0) text += one;
  }
  ulix::Data data;
  // A single item holding the text replaces the whole clipboard.
  data.add_item()[ulix::Data::TYPE_TEXT] = ulix::Data::Bytes(text.begin(), text.end());
  ulix::Application::use_instance().set_clipboard_data(data);
  return true;
}

void FrameTextField::cut() {
  // The erase runs only when copy found a selection, so cut with nothing selected changes nothing.
  if (copy()) erase_selection();
}

void FrameTextField::paste() {
  ulix::Data data;
  ulix::Application::use_instance().get_clipboard_data(data);
  if (data.is_empty()) return;
  // Only the first item is read. Without a text entry, paste does nothing.
  const ulix::Data::Item& item = data.get_items().front();
  auto it = item.find(ulix::Data::TYPE_TEXT);
  if (it == item.end()) return;
  insert_text(std::string(it->second.begin(), it->second.end()));
}

// --- Caret moves.

void FrameTextField::move_left(bool extend) {
  // With a selection and no Shift, both ends collapse to its left end without stepping: anchor 2
  // and caret 6 both become 2.
  if (extend) _caret = _scripture_ptr->get_prev_cluster(_caret);
  else if (_anchor == _caret) _anchor = _caret = _scripture_ptr->get_prev_cluster(_caret);
  else _anchor = _caret = std::min(_anchor, _caret);
  report(Event::Type_SELECTION_CHANGED);
}

void FrameTextField::move_right(bool extend) {
  if (extend) _caret = _scripture_ptr->get_next_cluster(_caret);
  else if (_anchor == _caret) _anchor = _caret = _scripture_ptr->get_next_cluster(_caret);
  else _anchor = _caret = std::max(_anchor, _caret);
  report(Event::Type_SELECTION_CHANGED);
}

void FrameTextField::move_home(bool extend) {
  _caret = 0;
  if (!extend) _anchor = 0;
  report(Event::Type_SELECTION_CHANGED);
}

void FrameTextField::move_end(bool extend) {
  _caret = _scripture_ptr->get_length();
  if (!extend) _anchor = _caret;
  report(Event::Type_SELECTION_CHANGED);
}

// --- The edit.

void FrameTextField::begin_edit() {
  request_ibeam();
  capture_keyboard();
  capture_mouse();
  _editing = true;
  // select_all reports the selection before EDIT_BEGIN is reported.
  select_all();
  // These links are unbound in validate_edit.
  _link_cut.bind(ulix::MenuItem::StdId_CUT, util::Delegate::bind<&FrameTextField::on_menu_cut>(this));
  _link_copy.bind(ulix::MenuItem::StdId_COPY, util::Delegate::bind<&FrameTextField::on_menu_copy>(this));
  _link_paste.bind(ulix::MenuItem::StdId_PASTE, util::Delegate::bind<&FrameTextField::on_menu_paste>(this));
  _link_select_all.bind(ulix::MenuItem::StdId_SELECT_ALL,
                        util::Delegate::bind<&FrameTextField::on_menu_select_all>(this));
  report(Event::Type_EDIT_BEGIN);
}

void FrameTextField::end_edit() {
  // Saved so that EDIT_END is reported only when an edit was live.
  const bool was_editing = _editing;
  release_keyboard();
  release_mouse();
  _editing = false;
  // A drag cut short (the capture taken away) must not move the caret of
  // the next edit on that edit's first release.
  _dragging = false;
  _anchor = _caret = _scripture_ptr->get_length();
  report(Event::Type_SELECTION_CHANGED);
  release_cursor();
  if (was_editing) report(Event::Type_EDIT_END);
}

void FrameTextField::validate_edit() {
  // No EDIT_END or EDIT_VALIDATE is sent here. Callers build that report before the call and send
  // it after the capture is released.
  _editing = false;
  _link_cut.unbind();
  _link_copy.unbind();
  _link_paste.unbind();
  _link_select_all.unbind();
  release_keyboard();
  release_mouse();
  report(Event::Type_FOCUS_LOST);
  report(Event::Type_MOUSE_LEAVE);
}

void FrameTextField::lose_edit() {
  const bool was_editing = _editing;
  // Clearing the flag before end_edit makes end_edit skip EDIT_END, so a lost edit reports
  // FOCUS_LOST instead.
  _editing = false;
  end_edit();
  if (was_editing) report(Event::Type_FOCUS_LOST);
}

void FrameTextField::mouse_capture_lost(ulix::Event&) { lose_edit(); }

void FrameTextField::keyboard_focus_lost(ulix::Event&) { lose_edit(); }

void FrameTextField::mouse_entered(ulix::Event&) {
  request_ibeam();
  report(Event::Type_MOUSE_ENTER);
}

void FrameTextField::mouse_exited(ulix::Event&) {
  release_cursor();
  report(Event::Type_MOUSE_LEAVE);
}

// --- Keyboard.

void FrameTextField::on_key(ulix::Event& e) {
  obscure_cursor();
  const ulix::Key key = e.get_key();
  auto exit = _exit_keys.find(key);
  if (exit != _exit_keys.end()) {
    // A mapped value of true gives EDIT_VALIDATE; false gives EDIT_END.
    const Event r = make_report(exit->second ? Event::Type_EDIT_VALIDATE : Event::Type_EDIT_END);
    validate_edit();
    send(r);
    e.catch_event();
    e.block();
    return;
  }
  // Built once, on the first key event, and shared by every field.
  static const ulix::Key copy_key = ctrl_letter('C');
  static const ulix::Key cut_key = ctrl_letter('X');
  static const ulix::Key paste_key = ctrl_letter('V');
  static const ulix::Key select_all_key = ctrl_letter('A');
  if (key == copy_key) {
    copy();
  } else if (key == cut_key) {
    cut();
  } else if (key == paste_key) {
    paste();
  } else if (key == select_all_key) {
    // The menu that would carry Ctrl+A is never attached to the window.
    select_all();
  } else {
    switch (key.get_code()) {
      case ulix::Key::Code_TAB: {
        const Event r = make_report(Event::Type_EDIT_VALIDATE);
        validate_edit();
        send(r);
        // The edit is validated and its report sent before focus moves, so the owner hears of it
        // before the next field begins its edit.
        if (key.is_shift()) give_keyboard_focus_to_prev();
        else give_keyboard_focus_to_next();
        break;
      }
      case ulix::Key::Code_BACKSPACE:
        if (_anchor == _caret) {
          // With no selection, the cluster before the caret is erased and both ends move to its
          // start.
          const int from = _scripture_ptr->get_prev_cluster(_anchor);
          _scripture_ptr->begin_edit();
          _scripture_ptr->erase(from, _anchor);
          _scripture_ptr->end_edit();
          _anchor = _caret = from;
        } else {
          erase_selection();
        }
        // Reported even when nothing was erased.
        text_changed();
        break;
      case ulix::Key::Code_DELETE:
        if (_anchor == _caret) {
          _scripture_ptr->begin_edit();
          // The cluster after the caret is erased while the caret stays in place.
          _scripture_ptr->erase(_anchor, _scripture_ptr->get_next_cluster(_anchor));
          _scripture_ptr->end_edit();
        } else {
          erase_selection();
        }
        text_changed();
        break;
      case ulix::Key::Code_LEFT: move_left(key.is_shift()); break;
      case ulix::Key::Code_RIGHT: move_right(key.is_shift()); break;
      case ulix::Key::Code_HOME:
      // In a single line, Up acts as Home and Down acts as End.
      case ulix::Key::Code_UP: move_home(key.is_shift()); break;
      case ulix::Key::Code_END:
      case ulix::Key::Code_DOWN: move_end(key.is_shift()); break;
      default:
        // Its characters, if any, come as their own event.
        e.block();
        return;
    }
  }
  e.catch_event();
  e.block();
}

void FrameTextField::on_characters(ulix::Event& e) {
  // Characters typed with Ctrl held are blocked but not caught, and they are never inserted.
  if (!e.get_key().is_ctrl()) {
    const std::string text = without_control_characters(e.use_text());
    // Input that is all control characters inserts nothing and sends no report, yet it is still
    // caught.
    if (!text.empty()) insert_text(text);
    e.catch_event();
  }
  e.block();
}

// Key releases are blocked and never caught.
void FrameTextField::on_key_up(ulix::Event& e) { e.block(); }

void FrameTextField::on_focus_request(ulix::Event& e) {
  if (!_editing) begin_edit();
  // begin_edit already selects everything, so this call matters when the field was already
  // editing.
  select_all();
  e.catch_event();
}

void FrameTextField::on_input_lost(ulix::Event&) { end_edit(); }

// --- Mouse.

void FrameTextField::on_press(ulix::Event& e) {
  // The first press only begins the edit with everything selected; the caret is not placed at the
  // pointer.
  if (!_editing) {
    begin_edit();
    select_all();
    e.catch_event();
    return;
  }
  const wexa::Point p = e.use_mouse().use_location().get();
  if (!is_visible_point(p)) {
    // Not caught: the press goes on to whatever lies under the pointer.
    const Event r = make_report(Event::Type_EDIT_VALIDATE);
    validate_edit();
    send(r);
    return;
  }
  // The press collapses the selection at the character under the pointer and starts a drag, which
  // on_drag and on_release extend.
  _anchor = _caret = char_at(p);
  report(Event::Type_SELECTION_CHANGED);
  _dragging = true;
  e.catch_event();
}

// The second press of a double click selects everything only where it
// lands on the field being edited. Elsewhere it is a press like any other:
// its first click may have been on another field, or before a Tab.
void FrameTextField::on_double_press(ulix::Event& e) {
  if (!_editing || !is_visible_point(e.use_mouse().use_location().get())) {
    on_press(e);
    return;
  }
  select_all();
  e.catch_event();
}

void FrameTextField::on_release(ulix::Event& e) {
  // Only a drag started by on_press moves the caret here.
  if (!_dragging) return;
  _caret = char_at(e.use_mouse().use_location().get());
  report(Event::Type_SELECTION_CHANGED);
  _dragging = false;
  e.catch_event();
}

void FrameTextField::on_double_release(ulix::Event& e) {
  // The release is caught only while editing, and any drag is dropped either way.
  if (_editing) e.catch_event();
  _dragging = false;
}

void FrameTextField::on_drag(ulix::Event& e) {
  if (!_dragging) return;
  _caret = char_at(e.use_mouse().use_location().get());
  report(Event::Type_SELECTION_CHANGED);
  e.catch_event();
}

void FrameTextField::on_move(ulix::Event& e) {
  // The I-beam shows only over the visible window; elsewhere the cursor is released.
  if (is_visible_point(e.use_mouse().use_location().get())) request_ibeam();
  else release_cursor();
}

// --- Edit menu.

void FrameTextField::on_menu_select_all(ulix::MenuEvent& e) {
  select_all();
  e.handled = true;
}

void FrameTextField::on_menu_paste(ulix::MenuEvent& e) {
  paste();
  e.handled = true;
}

void FrameTextField::on_menu_copy(ulix::MenuEvent& e) {
  // With nothing selected the command stays unhandled.
  if (copy()) e.handled = true;
}

void FrameTextField::on_menu_cut(ulix::MenuEvent& e) {
  if (!copy()) return;
  erase_selection();
  e.handled = true;
}

}  // namespace nuv::pinst
