/*
 * Turns button-1 mouse events into the owner's delegates, passing one shared record that each
 * handler first stamps through begin with the event and its times. A press that passes the hit
 * test captures the mouse and sets pressed. While pressed, drags switch between drag enter and
 * drag leave and the hover callbacks stay silent. A release or a loss of input ends the press, and
 * click fires on a release that hits unless it already fired on press.
 */
#include "nuv/ulix/FrameSignal.h"

namespace nuv::ulix {

FrameSignal::FrameSignal() : Frame("FrameSignal"), _dispatcher(*this) {
  // Unsized, it must catch nothing: menus keep unsized page arrows in it.
  set_size(wexa::Size(0, 0));
  _record._frame = this;
  auto& mouse = _dispatcher.use_mouse();
  if (mouse.get_click_period(1) < 1) mouse.set_click_period(1, 1);
  mouse.set_press_handler(1, 1, &FrameSignal::on_press);
  mouse.set_release_handler(1, 1, &FrameSignal::on_release);
  mouse.set_drag_handler(1, 1, &FrameSignal::on_drag);
  mouse.set_move_handler(1, &FrameSignal::on_drag);
  _dispatcher.use_user_input().set_handler(&FrameSignal::on_user_input_lost);
  add_event_dispatcher(_dispatcher);
  reset_hit_test();
}

FrameSignal::~FrameSignal() { remove_event_dispatcher(_dispatcher); }

void FrameSignal::reset_hit_test() { _hit_test = util::Delegate::bind<&FrameSignal::default_hit_test>(this); }

int FrameSignal::default_hit_test(Event& record) {
  const wexa::Point& p = record._event->use_mouse().use_location().get();
  // Tests the pointer against the frame's own rectangle at (0, 0) and also leaves the answer in
  // the record.
  record._inside = wexa::Rect(wexa::Point(0, 0), get_size()).is_inside(p);
  return record._inside ? 1 : 0;
}

void FrameSignal::begin(ulix::Event& event) {
  _record._previous_time = _record._time;
  _record._event = &event;
  _record._time = event.use_timer().get_now();
}

bool FrameSignal::run_hit_test() {
  // The hit test runs with inside cleared and the old value put back, so the record's flag changes
  // only through set_inside and its callbacks.
  const bool saved = _record._inside;
  _record._inside = false;
  const bool h = _hit_test.call(_record) != 0;
  _record._inside = saved;
  return h;
}

void FrameSignal::set_inside(bool h) {
  const bool old = _record._inside;
  _record._inside = h;
  // Callbacks fire only on a change: the drag pair while pressed, the hover pair otherwise.
  if (h == old) return;
  if (_record._pressed) (h ? _drag_enter : _drag_leave).call(_record);
  else (h ? _hover_enter : _hover_leave).call(_record);
}

void FrameSignal::on_press(ulix::Event& event) {
  begin(event);
  if (!run_hit_test()) return;
  capture_mouse();
  // If hovering, this fires hover leave while not yet pressed; the later set_inside(true) then
  // always fires drag enter after press.
  set_inside(false);
  _record._pressed = true;
  _record._press_time = event.use_timer().get_now();
  _press.call(_record);
  set_inside(true);
  if (_click_on_press) _click.call(_record);
  event.catch_event();
}

void FrameSignal::on_release(ulix::Event& event) {
  begin(event);
  if (!_record._pressed) return;
  release_mouse();
  const bool h = run_hit_test();
  if (h && !_click_on_press) _click.call(_record);
  // Leaving while still pressed fires drag leave; once pressed clears, set_inside(h) fires hover
  // enter if the pointer is still over the frame.
  set_inside(false);
  _release.call(_record);
  _record._pressed = false;
  set_inside(h);
  event.catch_event();
}

void FrameSignal::on_drag(ulix::Event& event) {
  begin(event);
  if (!_record._pressed) return;
  set_inside(run_hit_test());
  event.catch_event();
}

void FrameSignal::on_user_input_lost(ulix::Event& event) {
  begin(event);
  if (!_record._pressed) return;
  release_mouse();
  set_inside(false);
  _release.call(_record);
  _record._pressed = false;
}

void FrameSignal::mouse_entered(ulix::Event& event) {
  // Ignored during a press, where drag tracks inside, and on any pass but 1.
  if (event.get_pass() != 1 || _record._pressed) return;
  begin(event);
  set_inside(true);
}

void FrameSignal::mouse_exited(ulix::Event& event) {
  if (event.get_pass() != 1 || _record._pressed) return;
  begin(event);
  set_inside(false);
}

void FrameSignal::tick(ulix::Event& event) {
  if (!_record._pressed) return;
  begin(event);
  _tick.call(_record);
}

}  // namespace nuv::ulix
