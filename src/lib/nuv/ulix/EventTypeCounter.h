// How many handlers in a frame's subtree want each kind of event, so that
// the walk skips subtrees that want nothing of it. An event selects one of
// 31 counters from its kind, its pass class (pass 2, or passes 0 and 1
// together) and, for the mouse, its button state.
#pragma once

namespace nuv::ulix {

class Event;

class EventTypeCounter {
 public:
  static constexpr int NBR_COUNTERS = 31;

  EventTypeCounter() = default;
  EventTypeCounter(const EventTypeCounter&) = default;
  EventTypeCounter& operator=(const EventTypeCounter&) = default;
  virtual ~EventTypeCounter() = default;

  bool wants(const Event& event) const;
  void add(const EventTypeCounter& other);
  void subtract(const EventTypeCounter& other);
  void add_all();
  bool is_empty() const;
  int get(int index) const { return _counters[index]; }
  static int select(const Event& event);

  void add_mouse_move(int pass, bool held) { ++_counters[(pass == 2 ? 2 : 0) + (held ? 1 : 0)]; }
  void add_mouse_button(int pass, int button, int clicks) {
    ++_counters[4 + 4 * (pass == 2 ? 1 : 0) + 2 * (button >= 2 ? 1 : 0) + (clicks >= 2 ? 1 : 0)];
  }
  void add_mouse_wheel(int pass) { ++_counters[pass == 2 ? 13 : 12]; }
  void add_capture_request() { ++_counters[14]; }
  void add_key_down(int pass) { ++_counters[pass == 2 ? 16 : 15]; }
  void add_key_repeat(int pass) { ++_counters[pass == 2 ? 18 : 17]; }
  void add_key_up(int pass) { ++_counters[pass == 2 ? 20 : 19]; }
  void add_characters(int pass) { ++_counters[pass == 2 ? 22 : 21]; }
  void add_focus_request() { ++_counters[23]; }
  void add_user_input() { ++_counters[24]; }
  void add_conduct(int pass) { ++_counters[pass == 2 ? 26 : 25]; }
  void add_custom(int pass) { ++_counters[pass == 2 ? 28 : 27]; }
  void add_data(int pass) { ++_counters[pass == 2 ? 30 : 29]; }

 private:
  int _counters[NBR_COUNTERS] = {};
};

}  // namespace nuv::ulix
