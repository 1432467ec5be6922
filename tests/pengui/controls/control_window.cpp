/*
 * Implements the test window and its helpers. RecordingListener turns each listener callback into
 * a log line and hands every value back unchanged. ControlWindow plays both sides of a window
 * around a control group. Down messages from press, release and move go to the capture holder
 * while there is one, else into the group. Up messages from the controls arrive in handle_message,
 * are logged to ups, and update the capture, timer and text-edit state that later calls read.
 * Capture losses are queued and delivered only after the current mouse message has returned.
 * PictureSet owns the bytes and picture data behind each Picture it returns.
 */
#include "control_window.h"

#include <cstdio>

#include "pengui/ControlInterface.h"
#include "pengui/MouseCompatibilitySetting.h"
#include "pengui/PicDataFactory.h"
#include "sys/fnc_plugin.h"

namespace pengui::test {

// Four decimals, so 0.517234 logs as "0.5172", which is how the tests spell their expected lines.
// snprintf truncates rather than overruns if the text is longer than the buffer.
std::string fmt(double v) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.4f", v);
  return text;
}

// Always grants; refusal is tested through may_begin_gesture instead.
bool RecordingListener::on_begin_gesture(int code) {
  log.push_back("begin " + std::to_string(code));
  return true;
}

void RecordingListener::on_end_gesture(int code) { log.push_back("end " + std::to_string(code)); }

// Returning the value unchanged lets the control keep what it asked for. values and codes are
// pushed together, so a test can pair them by index.
double RecordingListener::filter_user_value(double value, int code) {
  log.push_back("user " + fmt(value) + " " + std::to_string(code));
  values.push_back(value);
  codes.push_back(code);
  return value;
}

double RecordingListener::filter_set_value(double value, int code) {
  log.push_back("set " + fmt(value) + " " + std::to_string(code));
  return value;
}

void RecordingListener::on_event(int event, const MessageInterface* msg_ptr) {
  // A null msg_ptr gives no " click" suffix, since dynamic_cast of null yields null.
  log.push_back("event " + std::to_string(event) + (dynamic_cast<const MouseClick*>(msg_ptr) ? " click" : ""));
}

ControlWindow::ControlWindow() {
  MouseCompatibilitySetting::use_instance().set_mode(0);
  // The group is parented to this window so its up messages can reach handle_message. It sits at
  // the origin, so control positions are window pixels, and it is shown over the whole window
  // before any control is added.
  group.set_parent(this);
  group.set_position(Point(0, 0));
  ShowObject show(kWholeWindowArea, true);
  group.handle_message(show);
}

ControlWindow::~ControlWindow() = default;

void ControlWindow::add(ControlInterface& control) {
  group.push_back_control(control);
  group.update_position();
  // Drops the invalidations and any other lines that adding and placing produced, so a test's log
  // starts at its own first action.
  ups.clear();
}

int32_t ControlWindow::handle_message(MessageInterface& msg) {
  // Each up message is logged first, then answered: 0 grants and -1 refuses, steered by
  // grant_capture, grant_timer and edit_answer. Unrecognised messages log "other" and are refused.
  if (auto* m = dynamic_cast<Invalidate*>(&msg)) {
    const Rect& r = m->get_rect();
    ups.push_back("invalidate " + std::to_string(r.get_x1()) + "," + std::to_string(r.get_y1()) + "," +
                  std::to_string(r.get_x2()) + "," + std::to_string(r.get_y2()));
    return 0;
  }
  if (auto* m = dynamic_cast<MouseCapture*>(&msg)) {
    ups.push_back("capture " + std::to_string(m->get_mode()));
    if (!grant_capture) return -1;
    // The old holder is queued to hear MouseCaptureLost when another handler takes over. The same
    // handler asking again, for example with a new mode, is not told it lost anything.
    if (capture_holder && capture_holder != m->get_handler()) _lost.push_back(capture_holder);
    capture_holder = m->get_handler();
    capture_mode = m->get_mode();
    return 0;
  }
  if (auto* m = dynamic_cast<MouseRelease*>(&msg)) {
    if (m->has_pos()) {
      release_pos = m->get_pos();
      ups.push_back("release at " + std::to_string(m->get_pos().get_x()) + "," +
                    std::to_string(m->get_pos().get_y()));
    } else {
      ups.push_back("release");
    }
    // Refused when nothing holds the capture, though the line is already logged.
    if (!capture_holder) return -1;
    _lost.push_back(capture_holder);
    capture_holder = nullptr;
    capture_mode = -1;
    return 0;
  }
  if (auto* m = dynamic_cast<SetTimer*>(&msg)) {
    char text[32];
    // %g prints the period compactly, so a 0.03 period logs as "timer 0.03".
    std::snprintf(text, sizeof(text), "timer %g", double(m->get_period()));
    ups.push_back(text);
    if (!grant_timer) return -1;
    return timers.add(*m);
  }
  if (auto* m = dynamic_cast<ClearTimer*>(&msg)) {
    ups.push_back("clear");
    return timers.remove(*m);
  }
  if (auto* m = dynamic_cast<TextInputRequest*>(&msg)) {
    const Rect& r = m->get_rect();
    ups.push_back("edit '" + m->get_text() + "' " + std::to_string(r.get_x1()) + "," + std::to_string(r.get_y1()) +
                  "," + std::to_string(r.get_x2()) + "," + std::to_string(r.get_y2()) + " '" + m->get_charset() +
                  "'");
    // A non-zero edit_answer refuses with that code and leaves any earlier edit in place.
    if (edit_answer != 0) return edit_answer;
    edit_handler = m->get_handler();
    edit_text = m->get_text();
    return 0;
  }
  if (dynamic_cast<TextInputStop*>(&msg)) {
    ups.push_back("edit stop");
    if (!edit_handler) return -1;
    // The window's editor closes and reports the text, not accepted.
    MessageHandlerInterface* handler = edit_handler;
    // Cleared before the handler runs, so a TextInputStop sent from inside it finds no editor and
    // is refused rather than finishing twice.
    edit_handler = nullptr;
    TextInputFinished finished(edit_text, false);
    handler->handle_message(finished);
    return 0;
  }
  ups.push_back("other");
  return -1;
}

void ControlWindow::deliver_lost() {
  // Popped from the front, so holders hear of their loss in the order they lost it. A holder that
  // is displaced again from inside its handler is queued and reached by this same loop.
  while (!_lost.empty()) {
    MessageHandlerInterface* holder = _lost.front();
    _lost.erase(_lost.begin());
    MouseCaptureLost lost(Rect(0, 0, 0, 0));
    holder->handle_message(lost);
  }
}

int32_t ControlWindow::mouse(MessageInterface& msg) {
  // The result is taken before losses are delivered, so it is the holder's or group's own answer
  // to this message.
  const int32_t result = capture_holder ? capture_holder->handle_message(msg) : group.handle_message(msg);
  deliver_lost();
  return result;
}

int32_t ControlWindow::press(Point pos, int32_t dbl) {
  // A zero-size rect at the point. press passes 1 in the third argument and release passes 0; dbl
  // goes last.
  MouseClick click(Rect(pos.get_x(), pos.get_y(), pos.get_x(), pos.get_y()), pos, 1, 0, dbl);
  return mouse(click);
}

int32_t ControlWindow::release(Point pos) {
  MouseClick click(Rect(pos.get_x(), pos.get_y(), pos.get_x(), pos.get_y()), pos, 0, 0, 0);
  return mouse(click);
}

int32_t ControlWindow::move(Point pos) {
  MouseMove m(Rect(pos.get_x(), pos.get_y(), pos.get_x(), pos.get_y()), pos);
  return mouse(m);
}

// No "release" line is logged and no MouseRelease is handled. The state is cleared directly and
// the holder is told at once, since no mouse message is in progress.
void ControlWindow::take_capture_away() {
  if (!capture_holder) return;
  _lost.push_back(capture_holder);
  capture_holder = nullptr;
  capture_mode = -1;
  deliver_lost();
}

// From 0, run_to(25) sets the clock to 10, 20, then 25, with a timer pass after each; the last
// step is clipped to ms. Does nothing if the clock is already at or past ms.
void ControlWindow::run_to(int64_t ms, int64_t step_ms) {
  while (clock.now_ms() < ms) {
    clock.set_ms(std::min(ms, clock.now_ms() + step_ms));
    timers.process();
  }
}

void ControlWindow::notify(ControlInterface& control, int64_t ms) {
  // Moves the clock without a timer pass, so only this control's tick runs at the new time.
  clock.set_ms(ms);
  Notify tick(Rect(0, 0, 0, 0), 0, sys::get_time_s());
  control.handle_message(tick);
}

void ControlWindow::paint(RenderingBufferInterface& buffer, const Rect& area) {
  Redraw redraw(&buffer, area);
  group.handle_message(redraw);
}

// Lines keep their order, and a line matching several prefixes appears once. "release" matches
// both "release" and "release at 10,20".
Log ControlWindow::ups_of(const std::vector<std::string>& prefixes) const {
  Log out;
  for (const auto& line : ups)
    for (const auto& p : prefixes)
      if (line.compare(0, p.size(), p) == 0) {
        out.push_back(line);
        break;
      }
  return out;
}

Picture PictureSet::add(std::vector<uint8_t> bytes, Point anchor) {
  // The bytes go into their own heap vector, so the pointer handed to create_from_memory stays put
  // however _bytes grows. _data owns the resulting picture data, and pic is given its raw pointer.
  _bytes.push_back(std::make_unique<std::vector<uint8_t>>(std::move(bytes)));
  PicDataInterface* data = PicDataFactory::create_from_memory(_bytes.back()->data(), _bytes.back()->size());
  _data.emplace_back(data);
  Picture pic;
  pic.set_data(data);
  pic.set_anchor(anchor);
  return pic;
}

}  // namespace pengui::test
