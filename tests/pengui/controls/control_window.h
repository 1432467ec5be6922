// The window of the control tests: a control group under a small window that
// grants or refuses capture, timers and text edits, runs a TimerManager on the
// held stand-in clock, and records every up message that reaches it as a line
// of text. The test sends the down messages the real window sends: mouse
// messages to the capture holder while there is one, else into the group.
#pragma once

#include <win32_testing.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pengui/CtrlGroupItem.h"
#include "pengui/DefaultEventListener.h"
#include "pengui/Messages.h"
#include "pengui/PicDataInterface.h"
#include "pengui/Picture.h"
#include "pengui/TimerManager.h"

namespace pengui::test {

using Log = std::vector<std::string>;

// Holds the stand-in clock for a test; times in milliseconds from the start.
class HeldClock {
 public:
  HeldClock() {
    win32test::hold_clock(true);
    _start = int64_t(GetTickCount64());
  }
  ~HeldClock() { win32test::hold_clock(false); }
  HeldClock(const HeldClock&) = delete;
  HeldClock& operator=(const HeldClock&) = delete;
  int64_t now_ms() const { return int64_t(GetTickCount64()) - _start; }
  void set_ms(int64_t ms) { win32test::advance_clock_ms(ms - now_ms()); }

 private:
  int64_t _start = 0;
};

// Records gestures, values with their codes, and events, in order; can
// refuse from a given call of may_begin_gesture on.
class RecordingListener : public DefaultEventListener {
 public:
  bool may_begin_gesture(int) override {
    ++_asked;
    return refuse_from < 0 || _asked < refuse_from;
  }
  bool on_begin_gesture(int code) override;
  void on_end_gesture(int code) override;
  double filter_user_value(double value, int code) override;
  double filter_set_value(double value, int code) override;
  void on_event(int event, const MessageInterface* msg_ptr) override;

  // Lines like "begin 200", "end 200", "user 0.5000 200", "set 0.3000 1", "event 0 click".
  Log log;
  // Values given to filter_user_value, and their codes.
  std::vector<double> values;
  std::vector<int> codes;
  int refuse_from = -1;

 private:
  int _asked = 0;
};

class ControlWindow : public MessageHandlerInterface {
 public:
  ControlWindow();
  ~ControlWindow() override;

  int32_t handle_message(MessageInterface& msg) override;

  // Into the group, placed and shown; the up messages so far are forgotten.
  void add(ControlInterface& control);

  // Down messages, as the window sends them (positions in window pixels, or
  // movements under a mode-2 capture). Their results.
  int32_t press(Point pos, int32_t dbl = 0);
  int32_t release(Point pos);
  int32_t move(Point pos);
  // Another window takes the capture: the holder is told, nothing else.
  void take_capture_away();
  // The clock moved in steps with a timer pass after each, as the window's
  // thread timer runs them.
  void run_to(int64_t ms, int64_t step_ms = 10);
  // A timer tick at that time, straight to the control, as the timer
  // manager's pass would send it.
  void notify(ControlInterface& control, int64_t ms);
  // Paints the whole buffer in one tile.
  void paint(RenderingBufferInterface& buffer, const Rect& area);

  CtrlGroupItem group;
  TimerManager timers{nullptr};
  HeldClock clock;
  // The up messages, e.g. "capture 2", "release", "release at 10,20",
  // "timer 0.03", "clear", "invalidate 0,0,31,31", "edit 'text' 10,0,82,12", "edit stop".
  Log ups;
  bool grant_capture = true;
  bool grant_timer = true;
  int32_t edit_answer = 0;
  MessageHandlerInterface* capture_holder = nullptr;
  int32_t capture_mode = -1;
  Point release_pos;
  MessageHandlerInterface* edit_handler = nullptr;
  std::string edit_text;

  // Only the lines of ups that start with one of the prefixes.
  Log ups_of(const std::vector<std::string>& prefixes) const;

 private:
  // A released capture reaches its holder as the system's later notice.
  void deliver_lost();
  int32_t mouse(MessageInterface& msg);

  std::vector<MessageHandlerInterface*> _lost;
};

// Small pictures built in memory (32-bit with alpha), each from a function
// of the pixel giving 0xAARRGGBB.
class PictureSet {
 public:
  template <class F>
  Picture make(int32_t w, int32_t h, Point anchor, F pixel);

 private:
  Picture add(std::vector<uint8_t> bytes, Point anchor);
  std::vector<std::unique_ptr<std::vector<uint8_t>>> _bytes;
  std::vector<std::unique_ptr<PicDataInterface>> _data;
};

template <class F>
Picture PictureSet::make(int32_t w, int32_t h, Point anchor, F pixel) {
  std::vector<uint8_t> bytes;
  const int32_t header[9] = {1, 36, 1, 24, w, h, 0, 36, 0};
  for (int32_t v : header)
    for (int b = 0; b < 4; ++b) bytes.push_back(uint8_t(uint32_t(v) >> (8 * b)));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t argb = pixel(x, y);
      bytes.push_back(uint8_t(argb));
      bytes.push_back(uint8_t(argb >> 8));
      bytes.push_back(uint8_t(argb >> 16));
      bytes.push_back(uint8_t(argb >> 24));
    }
  return add(std::move(bytes), anchor);
}

std::string fmt(double v);

}  // namespace pengui::test
