// The view's timers, input snapshots and postponed operations, headless,
// on the stand-in's clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuv/ulix/Application.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/EventDispatcherStandard.h"
#include "nuv/ulix/View.h"
#include "win32_testing.h"

namespace ulix = nuv::ulix;
namespace wexa = nuv::wexa;
using nuv::util::Delegate;

namespace {

typedef std::vector<std::string> Log;

// Timer callbacks that log their name and the time the event's timer reports during the call.
// Through `_mgr`, b can remove c and re-add itself, which tests changes made while a pass is
// running.
class Ticks {
 public:
  explicit Ticks(Log& log) : _log(log) {}
  void a(ulix::Event& e) { record("a", e); }
  void b(ulix::Event& e) {
    record("b", e);
    // A removal made from inside a pass: the second test shows c is still served in that pass if
    // it comes after b.
    if (_mgr && _remove_c) _mgr->remove(Delegate::bind<&Ticks::c>(this));
    // Re-adds b as a one-shot at the current time. The second test expects b gone after the pass
    // anyway, since its own one-shot call ends it.
    if (_mgr && _readd_b) _mgr->add(Delegate::bind<&Ticks::b>(this), 0, e.use_timer().get_now());
  }
  void c(ulix::Event& e) { record("c", e); }
  ulix::TimerManager* _mgr = nullptr;
  bool _remove_c = false;
  bool _readd_b = false;
  std::vector<double> _times;

 private:
  // The time logged here is the timer's own time, not the tick's. In the first test, a logs 1.5
  // and c logs 2.0 while the ticks are 2.0, 2.25 and 3.0.
  void record(const char* name, ulix::Event& e) {
    _log.push_back(name);
    _times.push_back(e.use_timer().get_time());
  }
  Log& _log;
};

// Sets the event's clock before processing, because `process` serves timers against the time
// stored in the event.
void tick(ulix::TimerManager& mgr, ulix::Event& e, double now) {
  e.use_timer().set(now);
  mgr.process(e);
}

}  // namespace

// a is served on every tick: 2.0, 2.25 and 3.0. c is served only at 2.25, the first tick strictly
// after its 2.0, and then leaves. That gives a, a, c, a, with only a left at the end (size 1).
TEST(TimerManager, RepeatingAndOneShotTimers) {
  Log log;
  Ticks t(log);
  ulix::TimerManager mgr;
  ulix::Event e;
  mgr.add(Delegate::bind<&Ticks::a>(&t), 1.5);
  mgr.add(Delegate::bind<&Ticks::c>(&t), 0.0, 2.0);  // once, strictly after 2.0
  tick(mgr, e, 2.0);
  tick(mgr, e, 2.25);
  tick(mgr, e, 3.0);
  EXPECT_EQ(log, (Log{"a", "a", "c", "a"}));
  EXPECT_EQ(t._times, (std::vector<double>{1.5, 1.5, 2.0, 1.5}));
  // After the pass the event shows the last tick's time again, although the handlers saw 1.5 and
  // 2.0.
  EXPECT_EQ(e.use_timer().get_time(), 3.0);
  EXPECT_EQ(mgr.size(), 1u);
}

// Adding or removing timers from a handler takes effect only when the current pass ends.
TEST(TimerManager, ChangesDuringAPassWaitForItsEnd) {
  Log log;
  Ticks t(log);
  ulix::TimerManager mgr;
  ulix::Event e;
  t._mgr = &mgr;
  t._remove_c = true;
  t._readd_b = true;
  // Key order follows the function addresses: find where b and c stand.
  const bool c_after_b = Delegate::bind<&Ticks::b>(&t) < Delegate::bind<&Ticks::c>(&t);
  // A one-shot starting at 0.0, so the 1.0 tick serves it once.
  mgr.add(Delegate::bind<&Ticks::b>(&t), 0.0, 0.0);
  mgr.add(Delegate::bind<&Ticks::c>(&t), 0.0);
  tick(mgr, e, 1.0);
  // c is removed from b's call yet still served in this pass when it comes
  // later; b re-added itself from its own one-shot call and is gone anyway.
  EXPECT_EQ(log, c_after_b ? (Log{"b", "c"}) : (Log{"c", "b"}));
  // Nothing is left: c was removed by b, and b's re-add from its own one-shot call did not
  // survive.
  EXPECT_EQ(mgr.size(), 0u);
}

// Removing by object pointer drops every timer bound to that object, here both of t1's, and keeps
// t2's.
TEST(TimerManager, RemoveByContext) {
  Log log;
  Ticks t1(log), t2(log);
  ulix::TimerManager mgr;
  mgr.add(Delegate::bind<&Ticks::a>(&t1), 0);
  mgr.add(Delegate::bind<&Ticks::c>(&t1), 0);
  mgr.add(Delegate::bind<&Ticks::a>(&t2), 0);
  // The cast to `const void*` selects removal by bound object rather than by a single delegate.
  mgr.remove(static_cast<const void*>(&t1));
  EXPECT_EQ(mgr.size(), 1u);
  EXPECT_TRUE(mgr.has_timer(Delegate::bind<&Ticks::a>(&t2)));
}

namespace {

class TimedFrame : public ulix::Frame {
 public:
  TimedFrame() : Frame("timed") {}
  void on_tick(ulix::Event&) { ++_ticks; }
  int _ticks = 0;
};

}  // namespace

// A frame's timers are served only while the frame is in the view's tree. Ticks before insertion
// and after removal are not counted.
TEST(View, FrameTimersWaitForTheViewAndLeaveWithTheFrame) {
  ulix::View view;
  ulix::AutoFramePtr<TimedFrame> f(new TimedFrame);
  // Registered before the frame has a view, so the first `process_gui_timer` below gives no tick.
  f->add_timer(Delegate::bind<&TimedFrame::on_tick>(f.get()));
  view.process_gui_timer();
  EXPECT_EQ(f->_ticks, 0);
  view.get_root().push_back(*f);
  view.process_gui_timer();
  view.process_gui_timer();
  EXPECT_EQ(f->_ticks, 2);
  view.get_root().remove(*f);
  view.process_gui_timer();
  EXPECT_EQ(f->_ticks, 2);
}

namespace {

// Records every input event it is offered in passes 0 and 1.
class Recorder : public ulix::Frame {
 public:
  // Registers the press, release and drag handlers under 1 and 2, move handlers under 0 and 1, and
  // key handlers under 2. Unregistered combinations are not logged.
  Recorder(const char* name, Log& log) : Frame(name), _log(log), _dispatcher(*this) {
    auto& m = _dispatcher.use_mouse();
    for (int b = 1; b <= 2; ++b) {
      m.set_press_handler(b, &Recorder::on_press);
      m.set_release_handler(b, &Recorder::on_release);
      m.set_drag_handler(b, &Recorder::on_drag);
    }
    m.set_move_handler(0, &Recorder::on_move);
    m.set_move_handler(1, &Recorder::on_move);
    auto& k = _dispatcher.use_keyboard();
    k.set_key_down_handler(2, &Recorder::on_key_down);
    k.set_key_up_handler(2, &Recorder::on_key_up);
    k.set_focus_request_handler(&Recorder::on_focus_request);
    // The dispatcher must be added to the frame to receive anything. The destructor takes it off
    // again before the member `_dispatcher` is destroyed.
    add_event_dispatcher(_dispatcher);
  }
  ~Recorder() override { remove_event_dispatcher(_dispatcher); }

  void keyboard_focus_lost(ulix::Event&) override { add("focus_lost"); }
  void mouse_capture_lost(ulix::Event&) override { add("capture_lost"); }

  bool _capture_on_press = false;
  bool _layout_on_press = false;

 private:
  // Entries carry the frame's name, so one log can hold several frames, e.g. "a.focus_lost".
  void add(const std::string& what) { _log.push_back(std::string(get_name()) + "." + what); }
  // The location is frame-local and cut to int. For example, a frame at (10, 10) with the pointer
  // at (12, 12) logs "@2,2".
  void add_at(const std::string& what, ulix::Event& e) {
    const wexa::Point p = e.use_mouse().use_location().get();
    add(what + std::to_string(e.get_pass()) + "@" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
  }
  void on_press(ulix::Event& e) {
    add_at("press", e);
    if (_capture_on_press) capture_mouse();
    // Shifting the origin by one during a press makes a layout change from inside a handler.
    if (_layout_on_press) set_origin(get_origin() + wexa::Size(1, 0));
    e.catch_event();
  }
  void on_release(ulix::Event& e) {
    add_at("release", e);
    // Releasing the mouse here produces the "capture_lost" entry that follows the release in the
    // capture test.
    release_mouse();
    e.catch_event();
  }
  void on_drag(ulix::Event& e) { add_at("drag", e); }
  void on_move(ulix::Event& e) { add_at("move", e); }
  // Modifier flags print as 0 or 1, shift first: "down10" means shift held, ctrl not.
  void on_key_down(ulix::Event& e) { add("down" + std::to_string(e.get_key().is_shift()) + std::to_string(e.get_key().is_ctrl())); }
  void on_key_up(ulix::Event& e) { add("up" + std::to_string(e.get_key().is_shift()) + std::to_string(e.get_key().is_ctrl())); }
  void on_focus_request(ulix::Event&) {
    add("focus_request");
    // Answering the request by taking the keyboard is what makes the frame the focus holder in the
    // focus test.
    capture_keyboard();
  }

  Log& _log;
  ulix::EventDispatcherStandard<Recorder> _dispatcher;
};

}  // namespace

// f sits at (10, 10) with size 10 x 10. The move and press at (12, 12) log at local (2, 2) in pass
// 1. After the press captures, the move to (40, 40), outside f, still reaches f in pass 0 as a
// drag at (30, 30), and so does the release, followed by the loss of capture.
TEST(View, CaptureSendsMovesAndReleaseToTheHolderFirstAwayFromIt) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<Recorder> f(new Recorder("f", log));
  f->set_origin(wexa::Point(10, 10));
  f->set_size(wexa::Size(10, 10));
  f->_capture_on_press = true;
  view.get_root().push_back(*f);
  view.mouse_moved(wexa::Point(12, 12), wexa::Point(0, 0));
  view.mouse_pressed(1, 1);
  view.mouse_moved(wexa::Point(40, 40), wexa::Point(28, 28));
  view.mouse_released(1);
  EXPECT_EQ(log, (Log{"f.move1@2,2", "f.press1@2,2", "f.drag0@30,30", "f.release0@30,30", "f.capture_lost"}));
}

// Layout changes normally give the pointer one synthetic move, but none while a button is held. In
// the last step, with the origin at (5, 0), the pointer at (20, 20) logs at local (15, 20).
TEST(View, LayoutChangeGivesOneSyntheticMoveAndNoneWhileHeld) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<Recorder> f(new Recorder("f", log));
  f->set_size(wexa::Size(50, 50));
  f->_layout_on_press = true;
  view.get_root().push_back(*f);
  // Runs any pending work from attaching f so that it does not count in the checks below.
  view.process_postponed();
  view.mouse_moved(wexa::Point(20, 20), wexa::Point(0, 0));
  view.mouse_pressed(1, 1);
  log.clear();
  view.process_postponed();  // button held: no move
  EXPECT_TRUE(log.empty());
  view.mouse_released(1);
  f->_layout_on_press = false;
  view.mouse_pressed(1, 1);
  view.mouse_released(1);
  log.clear();
  // A layout change from a handler of a released pointer: one move.
  ulix::AutoFramePtr<ulix::Frame> extra(new ulix::Frame("extra"));
  // `begin_event` and `end_event` bracket the root change so that it counts as a change made
  // during an event.
  view.begin_event();
  view.get_root().push_back(*extra);
  view.end_event();
  f->set_origin(wexa::Point(5, 0));  // outside an event: only noted
  view.process_postponed();
  // Two layout changes produce a single move.
  EXPECT_EQ(log, (Log{"f.move1@15,20"}));
  EXPECT_FALSE(view.has_postponed());
}

// Giving focus releases the current holder at once, logging a's loss and leaving no holder. b only
// gets its request, and so the focus, at the next `process_postponed`.
TEST(View, GiveKeyboardFocusReleasesAtOnceGrantsLater) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<Recorder> a(new Recorder("a", log));
  ulix::AutoFramePtr<Recorder> b(new Recorder("b", log));
  view.get_root().push_back(*a);
  view.get_root().push_back(*b);
  a->give_keyboard_focus();
  view.process_postponed();
  EXPECT_EQ(view.get_keyboard_focus_holder(), a.get());
  log.clear();
  b->give_keyboard_focus();
  EXPECT_EQ(log, (Log{"a.focus_lost"}));
  EXPECT_EQ(view.get_keyboard_focus_holder(), nullptr);
  view.process_postponed();
  EXPECT_EQ(log, (Log{"a.focus_lost", "b.focus_request"}));
  EXPECT_EQ(view.get_keyboard_focus_holder(), b.get());
}

// One snapshot with the pointer at (7, 8) and `buttons[0]` set yields two moves and then the
// press, all in pass 1.
TEST(SystemEventMgr, MoveAndPressArriveAsMoveZeroMovePress) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<Recorder> f(new Recorder("f", log));
  view.get_root().push_back(*f);
  ulix::SystemEvent s;
  s.position = wexa::Point(7, 8);
  s.buttons[0] = 1;
  view.process_system_event(s);
  EXPECT_EQ(log, (Log{"f.move1@7,8", "f.move1@7,8", "f.press1@7,8"}));
}

// Going from the first key state to the second logs two downs and then one up: one entry per
// changed flag. The up is "up01", shift released with ctrl still held.
TEST(SystemEventMgr, ChangedModifiersGiveOnePressOrReleaseEach) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<Recorder> f(new Recorder("f", log));
  view.get_root().push_back(*f);
  ulix::SystemEvent s;
  s.key = ulix::Key(true, false, true);
  view.process_system_event(s);
  s.key = ulix::Key(false, false, true);
  view.process_system_event(s);
  EXPECT_EQ(log, (Log{"f.down11", "f.down11", "f.up01"}));
}

// After `process_system_event`, `pointer_refresh` and `key_action` are cleared in the caller's
// snapshot. Resubmitting the same snapshot therefore delivers nothing.
TEST(SystemEventMgr, TransientsClearedSoTheSameSnapshotDeliversNothing) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<Recorder> f(new Recorder("f", log));
  view.get_root().push_back(*f);
  ulix::SystemEvent s;
  s.position = wexa::Point(3, 4);
  s.pointer_refresh = true;
  s.key_action = ulix::SystemEvent::KeyAction_PRESSED;
  s.key = ulix::Key(true, false, false);
  EXPECT_FALSE(view.process_system_event(s));
  // The order is the pointer's move, the key press, then the refresh's move.
  EXPECT_EQ(log, (Log{"f.move1@3,4", "f.down10", "f.move1@3,4"}));
  EXPECT_FALSE(s.pointer_refresh);
  EXPECT_EQ(s.key_action, 0);
  log.clear();
  view.process_system_event(s);
  EXPECT_TRUE(log.empty());
}

// A frame's cursor request applies at the next GUI tick. Deleting the frame withdraws the request.
TEST(View, FrameCursorRequestsApplyAtTheGuiTickAndLeaveWithTheFrame) {
  // The application is a process-wide instance, so its cursor state is shared with anything else
  // using it.
  auto& app = ulix::Application::use_instance();
  ulix::View view;
  {
    ulix::AutoFramePtr<ulix::Frame> f(new ulix::Frame("text"));
    view.get_root().push_back(*f);
    f->use_cursor_link().set_priority(3);
    f->set_cursor(ulix::Application::CursorKind_IBEAM);
    view.process_gui_timer();
    EXPECT_EQ(app.get_current_kind(), ulix::Application::CursorKind_IBEAM);
  }
  // Deleted at the next event's end: its request goes with it.
  view.process_gui_timer();
  view.process_gui_timer();
  // Two ticks pass after the frame's deletion, and no request remains.
  EXPECT_EQ(app.get_cursor_request_count(), 0u);
}
