// The input side of a one-line text input: edits a Scripture that its
// widget owns, keeps the caret and the selection (code-point indices),
// handles the editing keys, the mouse, the clipboard and the Edit menu's
// commands, shows the I-beam, and tells its owner of every change through
// one callback. It draws nothing. GUI thread only.
//
//   nuv::ulix::AutoFramePtr<FrameTextField> edit(new FrameTextField(_scripture));
//   edit->set_size(wexa::Size(3000, 20));
//   edit->set_owner_callback(nuv::util::Delegate::bind<&MyWidget::on_edit_event>(this));
//   input_frame.push_back(*edit);      // a press on it begins the edit
#pragma once

#include <map>
#include <memory>
#include <string>

#include "nuv/ulix/EventDispatcherStandard.h"
#include "nuv/ulix/Frame.h"
#include "nuv/ulix/Key.h"
#include "nuv/ulix/MenuEvent.h"
#include "nuv/ulix/MenuStdIdLink.h"
#include "nuv/ulix/Scripture.h"
#include "nuv/ulix/Typesetter.h"
#include "nuv/util/Delegate.h"

namespace nuv::pinst {

class FrameTextField : public ulix::Frame {
 public:
  // The record given to the owner: the selection ends when it was sent.
  struct Event {
    enum Type {
      Type_EDIT_BEGIN = 0,
      Type_EDIT_VALIDATE,
      Type_EDIT_END,
      Type_FOCUS_LOST,
      Type_TEXT_CHANGED,
      Type_SELECTION_CHANGED,
      Type_MOUSE_ENTER,
      Type_MOUSE_LEAVE
    };
    FrameTextField* frame = nullptr;
    int type = 0;
    int anchor = 0;
    int caret = 0;
  };

  // The custom cursor shown over the text, and its hot spot.
  static const char* const IBEAM_IMAGE;
  static const wexa::Point IBEAM_HOT_SPOT;

  explicit FrameTextField(ulix::Scripture& text);
  ~FrameTextField() override;

  // Called with a FrameTextField::Event; an empty delegate drops reports.
  void set_owner_callback(const util::Delegate& callback) { _owner_callback = callback; }
  // Keys that end the edit: validating ones report type 1, the others 2.
  void add_validate_key(const ulix::Key& key) { _exit_keys[key] = true; }
  void add_end_key(const ulix::Key& key) { _exit_keys[key] = false; }

  // The whole text from UTF-8 (decoded up to the first invalid sequence),
  // the caret at its end.
  void set_text(const std::string& utf8);
  // The x of the caret before character `index`, in the frame's space.
  float get_caret_x(int index);
  float get_text_width();

  bool is_editing() const { return _editing; }
  int get_anchor() const { return _anchor; }
  int get_caret() const { return _caret; }

  // Editing operations.
  void begin_edit();
  void end_edit();
  void validate_edit();
  void select_all();
  void insert_text(const std::string& utf8);
  void erase_selection();
  // False when nothing is selected.
  bool copy();
  void cut();
  void paste();
  // Caret moves; `extend` keeps the anchor (Shift held).
  void move_left(bool extend);
  void move_right(bool extend);
  void move_home(bool extend);
  void move_end(bool extend);

  void mouse_entered(ulix::Event& event) override;
  void mouse_exited(ulix::Event& event) override;
  void mouse_capture_lost(ulix::Event& event) override;
  void keyboard_focus_lost(ulix::Event& event) override;

 private:
  Event make_report(int type);
  void send(Event report);
  void report(int type) { send(make_report(type)); }
  void text_changed();
  void layout();
  // Whether a point of the frame's space lies on the part of the frame that
  // shows: its own rectangle cut to its parent's.
  bool is_visible_point(const wexa::Point& p) const;
  int char_at(const wexa::Point& p);
  void request_ibeam() { set_cursor(IBEAM_IMAGE, IBEAM_HOT_SPOT); }
  void lose_edit();

  // Dispatcher handlers.
  void on_key(ulix::Event& e);
  void on_characters(ulix::Event& e);
  void on_key_up(ulix::Event& e);
  void on_press(ulix::Event& e);
  void on_double_press(ulix::Event& e);
  void on_release(ulix::Event& e);
  void on_double_release(ulix::Event& e);
  void on_drag(ulix::Event& e);
  void on_move(ulix::Event& e);
  void on_focus_request(ulix::Event& e);
  void on_input_lost(ulix::Event& e);

  // Edit menu commands.
  void on_menu_cut(ulix::MenuEvent& e);
  void on_menu_copy(ulix::MenuEvent& e);
  void on_menu_paste(ulix::MenuEvent& e);
  void on_menu_select_all(ulix::MenuEvent& e);

  ulix::EventDispatcherStandard<FrameTextField> _dispatcher;
  ulix::Scripture* _scripture_ptr;
  bool _editing = false;
  std::unique_ptr<ulix::Typesetter> _typesetter_aptr;
  bool _layout_dirty = true;
  int _anchor = 0;
  int _caret = 0;
  bool _dragging = false;
  std::map<ulix::Key, bool> _exit_keys;
  util::Delegate _owner_callback;
  ulix::MenuStdIdLink _link_cut;
  ulix::MenuStdIdLink _link_copy;
  ulix::MenuStdIdLink _link_paste;
  ulix::MenuStdIdLink _link_select_all;
};

}  // namespace nuv::pinst
