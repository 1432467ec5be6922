// Input scenarios through a view: each feeds the view's input operations
// and checks which handlers ran, in order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "focusable_frame.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/EventDispatcherBlock.h"
#include "nuv/ulix/EventDispatcherStandard.h"
#include "nuv/ulix/FrameSignal.h"
#include "nuv/ulix/TrackerBase.h"
#include "nuv/ulix/View.h"

namespace ulix = nuv::ulix;
namespace wexa = nuv::wexa;

namespace {

// An ordered record of handler names and actions, compared whole in each test.
typedef std::vector<std::string> Log;

// Records what reaches it; a press handler may catch, remove or propagate.
class Probe : public ulix::Frame {
 public:
  // Button 1 presses with click count 1 go to on_press. The dispatcher is attached here and
  // detached in the destructor, before the member itself is destroyed.
  Probe(const char* name, Log& log) : Frame(name), _log(log), _dispatcher(*this) {
    _dispatcher.use_mouse().set_press_handler(1, 1, &Probe::on_press);
    _dispatcher.use_mouse().set_move_handler(1, &Probe::on_move);
    _dispatcher.use_user_input().set_handler(&Probe::on_lost);
    add_event_dispatcher(_dispatcher);
  }
  ~Probe() override { remove_event_dispatcher(_dispatcher); }

  void mouse_entered(ulix::Event&) override { _log.push_back(std::string(get_name()) + ".enter"); }
  void mouse_exited(ulix::Event&) override { _log.push_back(std::string(get_name()) + ".exit"); }

  // Tests set these public switches to steer on_press: catch the event, remove a frame from a
  // parent during the walk, pass the event to the children first, or log moves.
  bool _catch = false;
  ulix::Frame* _remove_from = nullptr;
  ulix::Frame* _to_remove = nullptr;
  bool _propagate_first = false;
  bool _log_moves = false;

 private:
  // The location is read after any propagate call, so it is in this frame's own space even when
  // children handled the event first; removal and catching come after the entry is logged.
  void on_press(ulix::Event& e) {
    if (_propagate_first) propagate(e);
    const wexa::Point p = e.use_mouse().use_location().get();
    _log.push_back(std::string(get_name()) + ".press@" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    if (_remove_from) _remove_from->remove(*_to_remove);
    if (_catch) e.catch_event();
  }
  void on_move(ulix::Event&) {
    if (_log_moves) _log.push_back(std::string(get_name()) + ".move");
  }
  // Catches the user-input-lost event; the scenarios below show this does not keep it from other
  // frames.
  void on_lost(ulix::Event& e) {
    _log.push_back(std::string(get_name()) + ".lost");
    e.catch_event();
  }

  Log& _log;
  ulix::EventDispatcherStandard<Probe> _dispatcher;
};

// Binds all seven FrameSignal delegates so each records its name, giving the exact order of hover,
// press, drag and click signals.
class SignalLog {
 public:
  explicit SignalLog(ulix::FrameSignal& s) {
    s._hover_enter = nuv::util::Delegate::bind<&SignalLog::hover_enter>(this);
    s._hover_leave = nuv::util::Delegate::bind<&SignalLog::hover_leave>(this);
    s._press = nuv::util::Delegate::bind<&SignalLog::press>(this);
    s._release = nuv::util::Delegate::bind<&SignalLog::release>(this);
    s._drag_enter = nuv::util::Delegate::bind<&SignalLog::drag_enter>(this);
    s._drag_leave = nuv::util::Delegate::bind<&SignalLog::drag_leave>(this);
    s._click = nuv::util::Delegate::bind<&SignalLog::click>(this);
  }
  Log _log;

 private:
  void hover_enter(ulix::FrameSignal::Event&) { _log.push_back("hover_enter"); }
  void hover_leave(ulix::FrameSignal::Event&) { _log.push_back("hover_leave"); }
  void press(ulix::FrameSignal::Event&) { _log.push_back("press"); }
  void release(ulix::FrameSignal::Event&) { _log.push_back("release"); }
  void drag_enter(ulix::FrameSignal::Event&) { _log.push_back("drag_enter"); }
  void drag_leave(ulix::FrameSignal::Event&) { _log.push_back("drag_leave"); }
  void click(ulix::FrameSignal::Event&) { _log.push_back("click"); }
};

// Places a 20 × 10 signal at (10, 10), covering x 10–30 and y 10–20. log is declared after signal,
// so the signal exists when log binds its delegates.
struct SignalFixture {
  SignalFixture() : signal(new ulix::FrameSignal), log(*signal) {
    signal->set_origin(wexa::Point(10, 10));
    signal->set_size(wexa::Size(20, 10));
    view.get_root().push_back(*signal);
  }
  ulix::View view;
  ulix::AutoFramePtr<ulix::FrameSignal> signal;
  SignalLog log;
};

}  // namespace

TEST(FrameSignal, PressDragOutReleaseGivesNoClick) {
  SignalFixture f;
  // Moving inside first starts a hover; clearing the log then leaves only what the press sequence
  // adds.
  f.view.mouse_moved(wexa::Point(15, 15), wexa::Point(0, 0));
  f.log._log.clear();
  // The press captures the mouse for the signal and ends the hover, hence hover_leave before
  // press.
  f.view.mouse_pressed(1, 1);
  EXPECT_EQ(f.view.get_mouse_capture_holder(), f.signal.get());
  f.view.mouse_moved(wexa::Point(50, 50), wexa::Point(35, 35));
  // Released outside the signal, so drag_leave comes before release, no click follows and the
  // capture is freed.
  f.view.mouse_released(1);
  EXPECT_EQ(f.log._log, (Log{"hover_leave", "press", "drag_enter", "drag_leave", "release"}));
  EXPECT_EQ(f.view.get_mouse_capture_holder(), nullptr);
}

TEST(FrameSignal, ReleaseOverItClicksThenHovers) {
  SignalFixture f;
  f.view.mouse_moved(wexa::Point(15, 15), wexa::Point(0, 0));
  f.view.mouse_pressed(1, 1);
  f.view.mouse_released(1);
  // Releasing inside gives click before drag_leave and release; the pointer is still over the
  // signal, so hovering starts again.
  EXPECT_EQ(f.log._log,
            (Log{"hover_enter", "hover_leave", "press", "drag_enter", "click", "drag_leave", "release", "hover_enter"}));
}

TEST(FrameSignal, PressOutsideGoesOnToOtherFrames) {
  SignalFixture f;
  Log log;
  ulix::AutoFramePtr<Probe> below(new Probe("below", log));
  // push_front puts below ahead of the signal among the root's children, and the walk reaches it
  // after the signal.
  f.view.get_root().push_front(*below);  // walked after the signal
  f.view.mouse_moved(wexa::Point(5, 5), wexa::Point(0, 0));
  // (5, 5) lies outside the signal's rectangle, so the press goes on to below, which logs it in
  // its own coordinates.
  f.view.mouse_pressed(1, 1);
  EXPECT_EQ(log, (Log{"below.enter", "below.press@5,5"}));
  EXPECT_TRUE(f.log._log.empty());
}

TEST(FrameSignal, UserInputLostEndsAPressWithoutClick) {
  SignalFixture f;
  f.view.mouse_moved(wexa::Point(15, 15), wexa::Point(0, 0));
  f.view.mouse_pressed(1, 1);
  f.log._log.clear();
  // Losing input during a press ends it like a release outside: drag_leave, release, no click, and
  // the capture is freed.
  f.view.user_input_lost();
  EXPECT_EQ(f.log._log, (Log{"drag_leave", "release"}));
  EXPECT_EQ(f.view.get_mouse_capture_holder(), nullptr);
  // The later real release finds no press under way and adds nothing.
  f.view.mouse_released(1);
  EXPECT_EQ(f.log._log, (Log{"drag_leave", "release"}));
}

// Neither arrow (a FrameSignal with no size) nor group (a Frame with no size) keeps the press from
// the child: the signal catches nothing without a size, while the group still passes the press to
// its child at (100, 100), which reads (105, 105) as (5, 5).
TEST(FrameSignal, UnsizedCatchesNothingWhileUnsizedFramePassesPresses) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<ulix::Frame> group(new ulix::Frame("group"));
  ulix::AutoFramePtr<Probe> child(new Probe("child", log));
  ulix::AutoFramePtr<ulix::FrameSignal> arrow(new ulix::FrameSignal);
  SignalLog arrow_log(*arrow);
  child->set_origin(wexa::Point(100, 100));
  child->set_size(wexa::Size(10, 10));
  group->push_back(*child);
  view.get_root().push_back(*group);
  view.get_root().push_back(*arrow);  // walked first
  view.mouse_moved(wexa::Point(105, 105), wexa::Point(0, 0));
  view.mouse_pressed(1, 1);
  EXPECT_EQ(log, (Log{"child.enter", "child.press@5,5"}));
  EXPECT_TRUE(arrow_log._log.empty());
}

// One Probe is a child of two overlapping parents (a at x 0–50, b at x 20–70); its inside count
// must see one enter while the pointer is over either path and one exit only once it leaves both.
TEST(Frame, TwoPathsGiveOneEnterAndOneExit) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<ulix::Frame> a(new ulix::Frame("a"));
  ulix::AutoFramePtr<ulix::Frame> b(new ulix::Frame("b"));
  ulix::AutoFramePtr<Probe> shared(new Probe("shared", log));
  a->set_size(wexa::Size(50, 50));
  b->set_origin(wexa::Point(20, 0));
  b->set_size(wexa::Size(50, 50));
  shared->set_size(wexa::Size(50, 50));
  a->push_back(*shared);
  b->push_back(*shared);
  view.get_root().push_back(*a);
  view.get_root().push_back(*b);
  view.mouse_moved(wexa::Point(5, 5), wexa::Point(0, 0));    // through a only
  view.mouse_moved(wexa::Point(30, 5), wexa::Point(0, 0));   // through both
  view.mouse_moved(wexa::Point(60, 5), wexa::Point(0, 0));   // through b only
  EXPECT_EQ(log, (Log{"shared.enter"}));
  EXPECT_EQ(shared->get_inside_count(), 1);
  view.mouse_moved(wexa::Point(200, 5), wexa::Point(0, 0));  // out of both
  EXPECT_EQ(log, (Log{"shared.enter", "shared.exit"}));
  EXPECT_EQ(shared->get_inside_count(), 0);
}

// third removes second from the root inside its press handler; the walk must skip the removed
// child and go on to first.
TEST(Frame, ChildRemovedByAHandlerIsSkipped) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<Probe> first(new Probe("first", log));
  ulix::AutoFramePtr<Probe> second(new Probe("second", log));
  ulix::AutoFramePtr<Probe> third(new Probe("third", log));
  // Walked backwards: third, second, first.
  view.get_root().push_back(*first);
  view.get_root().push_back(*second);
  view.get_root().push_back(*third);
  third->_remove_from = &view.get_root();
  third->_to_remove = second.get();
  view.mouse_pressed(1, 1);
  EXPECT_EQ(log, (Log{"third.press@0,0", "first.press@0,0"}));
  EXPECT_FALSE(view.get_root().contains(*second));
}

// The parent's handler propagates first, so the child logs before the parent, and the walk does
// not hand the same press to the child a second time.
TEST(Frame, PropagateFromAHandlerIsNotRepeated) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<Probe> parent(new Probe("parent", log));
  ulix::AutoFramePtr<Probe> child(new Probe("child", log));
  parent->push_back(*child);
  parent->_propagate_first = true;
  view.get_root().push_back(*parent);
  view.mouse_pressed(1, 1);
  EXPECT_EQ(log, (Log{"child.press@0,0", "parent.press@0,0"}));
}

// A disabled frame gets no move, press or input-lost handling, and neither do its children.
TEST(Frame, DisabledChildRunsNothing) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<Probe> child(new Probe("child", log));
  ulix::AutoFramePtr<Probe> grandchild(new Probe("grandchild", log));
  child->push_back(*grandchild);
  child->disable();
  view.get_root().push_back(*child);
  view.mouse_moved(wexa::Point(1, 1), wexa::Point(0, 0));
  view.mouse_pressed(1, 1);
  view.user_input_lost();
  EXPECT_TRUE(log.empty());
}

// After hovering in and out, the press at (50, 50) lies outside the child's rectangle, so only
// enter and exit are logged.
TEST(Frame, HoverReachesChildrenOutsideTheirRectanglePressesDoNot) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<Probe> child(new Probe("child", log));
  child->set_origin(wexa::Point(10, 10));
  child->set_size(wexa::Size(10, 10));
  view.get_root().push_back(*child);
  view.mouse_moved(wexa::Point(15, 15), wexa::Point(0, 0));
  view.mouse_moved(wexa::Point(50, 50), wexa::Point(0, 0));  // leaves: exit seen
  view.mouse_pressed(1, 1);
  EXPECT_EQ(log, (Log{"child.enter", "child.exit"}));
}

TEST(Frame, MarginEdges) {
  struct Case {
    float x, y;
    bool hit;
  };
  // A 10 × 10 frame at (10, 10) with margins (2, 3, 4, 5): x in [8, 24), y in [7, 25).
  const Case cases[] = {{8, 7, true},   {7.9f, 10, false}, {23.9f, 24.9f, true},
                        {24, 15, false}, {15, 25, false},  {15, 6.9f, false}};
  // Each point gets a fresh view, so earlier hovers and presses do not carry over.
  for (const Case& c : cases) {
    ulix::View view;
    Log log;
    ulix::AutoFramePtr<Probe> child(new Probe("child", log));
    child->set_origin(wexa::Point(10, 10));
    child->set_size(wexa::Size(10, 10));
    child->set_margin(wexa::Rect(2, 3, 4, 5));
    view.get_root().push_back(*child);
    view.mouse_moved(wexa::Point(c.x, c.y), wexa::Point(0, 0));
    view.mouse_pressed(1, 1);
    // A hit is a press entry at the end of the log; an enter alone does not count.
    const bool pressed = !log.empty() && log.back().rfind("child.press", 0) == 0;
    EXPECT_EQ(pressed, c.hit) << c.x << "," << c.y;
  }
}

TEST(Frame, SortChildrenEndsTheWalk) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<Probe> a(new Probe("a", log));
  ulix::AutoFramePtr<Probe> b(new Probe("b", log));
  view.get_root().push_back(*a);
  view.get_root().push_back(*b);
  // b is walked first; sorting from its handler ends the walk.
  struct SortOnPress : ulix::EventDispatcher {
    ulix::Frame* parent = nullptr;
    // Asks for button 1 presses with one click; added after b's own dispatcher, it runs after b
    // has logged its press.
    void declare_event_types(ulix::EventTypeCounter& c) override { c.add_mouse_button(1, 1, 1); }
    void dispatch(ulix::Event& e) override {
      // Acting only in pass 1 ends the walk before a, which would be walked next.
      if (e.get_pass() == 1) parent->sort_children();
    }
  } sorter;
  sorter.parent = &view.get_root();
  b->add_event_dispatcher(sorter);
  view.mouse_pressed(1, 1);
  EXPECT_EQ(log, (Log{"b.press@0,0"}));
  b->remove_event_dispatcher(sorter);
}

// b's dispatcher catches the input-lost event and b also carries a block, yet a still receives it
// after b.
TEST(Event, UserInputLostCannotBeCaughtAndPassesTheBlock) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<Probe> a(new Probe("a", log));
  ulix::AutoFramePtr<Probe> b(new Probe("b", log));
  ulix::EventDispatcherBlock block;
  b->add_event_dispatcher(block);  // after b's own dispatcher
  view.get_root().push_back(*a);
  view.get_root().push_back(*b);
  view.user_input_lost();
  EXPECT_EQ(log, (Log{"b.lost", "a.lost"}));
  b->remove_event_dispatcher(block);
}

// The block on blocker stops the press both for its child inner and for under, a sibling walked
// later.
TEST(EventDispatcherBlock, StopsThePressAndLaterDispatchers) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<ulix::Frame> blocker(new ulix::Frame("blocker"));
  ulix::AutoFramePtr<Probe> inner(new Probe("inner", log));
  ulix::AutoFramePtr<Probe> under(new Probe("under", log));
  ulix::EventDispatcherBlock block;
  blocker->add_event_dispatcher(block);
  blocker->push_back(*inner);
  view.get_root().push_back(*under);
  view.get_root().push_back(*blocker);
  view.mouse_pressed(1, 1);
  EXPECT_TRUE(log.empty());
  blocker->remove_event_dispatcher(block);
}

namespace {

// Registers one press handler per click count up to the period; set_click_period makes counts
// beyond it wrap back to the first slot.
class ClickSlots : public ulix::Frame {
 public:
  explicit ClickSlots(int period) : Frame("slots"), _dispatcher(*this) {
    for (int slot = 1; slot <= 3; ++slot) {
      if (slot <= period) _dispatcher.use_mouse().set_press_handler(1, slot, kHandlers[slot - 1]);
    }
    _dispatcher.use_mouse().set_click_period(1, period);
    add_event_dispatcher(_dispatcher);
  }
  ~ClickSlots() override { remove_event_dispatcher(_dispatcher); }
  int _last = 0;

 private:
  void slot1(ulix::Event&) { _last = 1; }
  void slot2(ulix::Event&) { _last = 2; }
  void slot3(ulix::Event&) { _last = 3; }
  // Member pointers indexed by slot − 1.
  static constexpr void (ClickSlots::*kHandlers[3])(ulix::Event&) = {&ClickSlots::slot1, &ClickSlots::slot2,
                                                                       &ClickSlots::slot3};
  ulix::EventDispatcherStandard<ClickSlots> _dispatcher;
};

}  // namespace

TEST(EventDispatcherStandard, ClickCountsToSlots) {
  struct Case {
    int period, clicks, slot;
  };
  // Counts map as (clicks − 1) mod period + 1: two clicks with period 1, three with period 2 and
  // four with period 3 all land on slot 1.
  const Case cases[] = {{1, 1, 1}, {1, 2, 1}, {2, 2, 2}, {2, 3, 1}, {3, 3, 3}, {3, 4, 1}};
  for (const Case& c : cases) {
    ulix::View view;
    ulix::AutoFramePtr<ClickSlots> f(new ClickSlots(c.period));
    view.get_root().push_back(*f);
    view.mouse_pressed(1, c.clicks);
    EXPECT_EQ(f->_last, c.slot) << c.period << " " << c.clicks;
  }
}

// select maps type, pass, button, click count and held state to a counter index: type 0, pass 1,
// button 1, one click, held gives 1; type 2, pass 2, button 2, three clicks gives 11; an unknown
// type such as 42 gives 0.
TEST(EventTypeCounter, KindPassButtonClicksToCounter) {
  struct Case {
    int type, pass, button, clicks;
    bool held;
    int counter;
  };
  const Case cases[] = {
      {0, 0, 0, 0, false, 0}, {0, 1, 1, 1, true, 1},  {0, 2, 0, 0, false, 2}, {0, 2, 1, 1, true, 3},
      {1, 0, 1, 1, true, 4},  {2, 1, 1, 2, false, 5}, {1, 1, 2, 1, true, 6},  {1, 2, 1, 1, true, 8},
      {2, 2, 2, 3, false, 11}, {3, 2, 0, 0, false, 13}, {4, 2, 0, 0, false, 14}, {8, 1, 0, 0, false, 21},
      {9, 2, 0, 0, false, 23}, {10, 2, 0, 0, false, 24}, {13, 2, 0, 0, false, 30}, {42, 1, 0, 0, false, 0}};
  for (const Case& c : cases) {
    ulix::Event e;
    e.set_type(c.type);
    e.set_pass(c.pass);
    e.use_mouse().set_button(c.button);
    e.use_mouse().set_click_count(c.clicks);
    e.use_mouse().set_button_held(c.held);
    EXPECT_EQ(ulix::EventTypeCounter::select(e), c.counter) << c.type << " " << c.pass;
  }
  // A user-input-lost event ignores catch_event, so is_caught stays false.
  ulix::Event e;
  e.set_type(ulix::Event::Type_USER_INPUT_LOST);
  e.catch_event();
  EXPECT_FALSE(e.is_caught());
}

namespace {

// Press starts the tracker, drag feeds it and release stops it; with the threshold on, tracking is
// held back until the pointer has moved far enough.
class DragZone : public ulix::Frame {
 public:
  DragZone() : Frame("drag"), _tracker(*this), _dispatcher(*this) {
    _dispatcher.use_mouse().set_press_handler(1, &DragZone::on_press);
    _dispatcher.use_mouse().set_drag_handler(1, &DragZone::on_drag);
    _dispatcher.use_mouse().set_release_handler(1, &DragZone::on_release);
    add_event_dispatcher(_dispatcher);
    _tracker.set_use_threshold(true);
  }
  ~DragZone() override { remove_event_dispatcher(_dispatcher); }

  // Accepts every start and counts track and stop calls for the checks.
  class Tracker : public ulix::TrackerBase {
   public:
    using TrackerBase::TrackerBase;
    int _tracked = 0;
    int _stopped = 0;

   protected:
    bool do_start(ulix::Event&) override { return true; }
    void do_track(ulix::Event&) override { ++_tracked; }
    void do_stop(ulix::Event&) override { ++_stopped; }
    void do_cancel() override {}
  } _tracker;

 private:
  void on_press(ulix::Event& e) { _tracker.start(e); }
  void on_drag(ulix::Event& e) { _tracker.track(e); }
  void on_release(ulix::Event& e) { _tracker.stop(e); }
  ulix::EventDispatcherStandard<DragZone> _dispatcher;
};

}  // namespace

TEST(TrackerBase, ThresholdHoldsTrackingBackUntilMoreThanThreeUnits) {
  ulix::View view;
  ulix::AutoFramePtr<DragZone> zone(new DragZone);
  view.get_root().push_back(*zone);
  view.mouse_moved(wexa::Point(10, 10), wexa::Point(0, 0));
  view.mouse_pressed(1, 1);
  EXPECT_EQ(view.get_mouse_capture_holder(), zone.get());
  // From the press at (10, 10), (12, 11) is |2| + |1| = 3 away, not enough; (12, 12) below is 4,
  // so tracking begins.
  view.mouse_moved(wexa::Point(12, 11), wexa::Point(2, 1));  // |dx| + |dy| = 3
  EXPECT_EQ(zone->_tracker._tracked, 0);
  view.mouse_moved(wexa::Point(12, 12), wexa::Point(0, 1));  // 4
  EXPECT_EQ(zone->_tracker._tracked, 1);
  // Release stops the tracker once, ends tracking and frees the mouse capture.
  view.mouse_released(1);
  EXPECT_EQ(zone->_tracker._stopped, 1);
  EXPECT_FALSE(zone->_tracker.is_tracking());
  EXPECT_EQ(view.get_mouse_capture_holder(), nullptr);
}

// Parent at (10, 10) with the child at (5, 5) inside it: the point (20, 20) reads as (5, 5) for
// the child and (10, 10) for the parent, even though the parent's handler runs after the child's.
TEST(Event, HandlersReadTheirOwnSpaceAgainAfterTheChildren) {
  ulix::View view;
  Log log;
  ulix::AutoFramePtr<Probe> parent(new Probe("parent", log));
  ulix::AutoFramePtr<Probe> child(new Probe("child", log));
  parent->set_origin(wexa::Point(10, 10));
  child->set_origin(wexa::Point(5, 5));
  parent->push_back(*child);
  parent->_propagate_first = true;
  view.get_root().push_back(*parent);
  view.mouse_moved(wexa::Point(20, 20), wexa::Point(0, 0));
  log.clear();
  view.mouse_pressed(1, 1);
  EXPECT_EQ(log, (Log{"child.press@5,5", "parent.press@10,10"}));
  // Moving a frame changes what its handlers read at the next event.
  parent->set_origin(wexa::Point(0, 0));
  log.clear();
  view.mouse_pressed(1, 1);
  // With the parent at the origin the same point (20, 20) reads (15, 15) for the child and (20,
  // 20) for the parent.
  EXPECT_EQ(log, (Log{"child.press@15,15", "parent.press@20,20"}));
}

// The second press, with click count 2 at (6, 5), keeps the first press's location (4, 4); while
// held, the previous location is the point before the last move, and after release held is false.
TEST(Event, DoubleClickKeepsThePressLocationAndResetKeepsTheButton) {
  ulix::View view;
  ulix::Event& e = view.use_event();
  view.mouse_moved(wexa::Point(4, 4), wexa::Point(0, 0));
  view.mouse_pressed(1, 1);
  view.mouse_released(1);
  view.mouse_moved(wexa::Point(6, 5), wexa::Point(2, 1));
  view.mouse_pressed(1, 2);
  EXPECT_EQ(e.use_mouse().use_press_location().get_raw(), wexa::Point(4, 4));
  view.mouse_moved(wexa::Point(9, 9), wexa::Point(3, 4));
  EXPECT_TRUE(e.use_mouse().is_button_held());
  EXPECT_EQ(e.use_mouse().use_previous_location().get_raw(), wexa::Point(6, 5));
  view.mouse_released(1);
  view.mouse_moved(wexa::Point(10, 9), wexa::Point(1, 0));
  EXPECT_FALSE(e.use_mouse().is_button_held());
}

namespace {

// Logs what reaches it and may catch it.
class Tap : public ulix::EventDispatcher {
 public:
  Tap(const char* name, Log& log, bool catches) : _name(name), _log(log), _catches(catches) {}
  // Declares every event type, so the tap sees each kind.
  void declare_event_types(ulix::EventTypeCounter& c) override { c.add_all(); }
  // Pass 0 is skipped; each later delivery logs name.type, with "c" when the event arrived already
  // caught, and catches it if told to.
  void dispatch(ulix::Event& e) override {
    if (e.get_pass() == 0) return;
    _log.push_back(_name + "." + std::to_string(e.get_type()) + (e.is_caught() ? "c" : ""));
    if (_catches) e.catch_event();
  }

 private:
  std::string _name;
  Log& _log;
  bool _catches;
};

}  // namespace

// before is an optional tap ahead of the block, after follows the block on the same frame, and
// below sits on a sibling frame walked later.
TEST(EventDispatcherBlock, Cases) {
  struct Case {
    const char* what;
    bool tap_first;       // a dispatcher before the block
    bool tap_catches;
    int type;             // 1 press, 10 user input lost
    Log expected;
  };
  const Case cases[] = {
      // Pass 1 stops at the block; nothing later, nothing below.
      {"press", false, false, 1, {}},
      {"press after a tap", true, false, 1, {"before.1"}},
      // Already caught: stays caught, the block still stops the rest.
      {"press after a catching tap", true, true, 1, {"before.1"}},
      // The reset passes the block and reaches the dispatchers after it and
      // the frames below, in the one pass it has.
      {"user input lost", false, false, 10, {"after.10", "below.10"}},
  };
  for (const Case& c : cases) {
    ulix::View view;
    Log log;
    Tap before("before", log, c.tap_catches);
    Tap after("after", log, false);
    Tap below_tap("below", log, false);
    ulix::EventDispatcherBlock block;
    ulix::AutoFramePtr<ulix::Frame> below(new ulix::Frame("below"));
    ulix::AutoFramePtr<ulix::Frame> blocker(new ulix::Frame("blocker"));
    below->add_event_dispatcher(below_tap);
    if (c.tap_first) blocker->add_event_dispatcher(before);
    blocker->add_event_dispatcher(block);
    blocker->add_event_dispatcher(after);
    view.get_root().push_back(*below);
    // blocker is pushed last and walked first, so below is reached only when the block lets the
    // event through.
    view.get_root().push_back(*blocker);  // walked first
    if (c.type == 1) view.mouse_pressed(1, 1);
    else view.user_input_lost();
    EXPECT_EQ(log, c.expected) << c.what;
    // A press ends caught by the block; the input-lost event cannot be caught.
    EXPECT_EQ(view.use_event().is_caught(), c.type == 1) << c.what;
    below->remove_event_dispatcher(below_tap);
    blocker->remove_event_dispatcher(after);
    blocker->remove_event_dispatcher(block);
    if (c.tap_first) blocker->remove_event_dispatcher(before);
  }
}

// Tab and Shift+Tab along the focus links after frames were linked again
// and some deleted: each step lands on a living frame or nowhere.
TEST(Frame, FocusLinksStayOnLivingFrames) {
  // The four frames a–d are linked with set_next_focus in table order, some are deleted, then each
  // step moves the focus forward or back from one frame and checks where it lands.
  struct Link {
    char from, to;
  };
  struct Step {
    char from;
    bool forward;
    char lands;  // '-': no frame takes the focus
  };
  struct Case {
    const char* what;
    std::vector<Link> links;
    std::string deleted;
    std::vector<Step> steps;
  };
  // In the first case, deleting b from the ring a → b → c → a joins a straight to c, so Tab from a
  // lands on c and Shift+Tab from c lands on a.
  const std::vector<Case> cases = {
      {"a ring closes over a deleted frame",
       {{'a', 'b'}, {'b', 'c'}, {'c', 'a'}},
       "b",
       {{'a', true, 'c'}, {'c', false, 'a'}, {'c', true, 'a'}, {'a', false, 'c'}}},
      {"a frame given a new next, then deleted",
       {{'a', 'b'}, {'a', 'c'}},
       "a",
       {{'b', false, '-'}, {'c', false, '-'}}},
      {"two frames name one next; the first of them goes",
       {{'a', 'c'}, {'b', 'c'}, {'d', 'a'}},
       "a",
       {{'c', false, 'b'}, {'b', true, 'c'}, {'d', true, 'c'}}},
      {"two frames name one next; the later of them goes",
       {{'a', 'c'}, {'b', 'c'}},
       "b",
       {{'a', true, 'c'}, {'c', false, '-'}}},
      {"two frames name one next; that next goes",
       {{'a', 'c'}, {'b', 'c'}, {'c', 'd'}},
       "c",
       {{'a', true, 'd'}, {'b', true, 'd'}, {'d', false, 'b'}}},
      {"two frames joined over a deleted next let go of its next in turn",
       {{'a', 'c'}, {'b', 'c'}, {'c', 'd'}},
       "cd",
       {{'a', true, '-'}, {'b', true, '-'}}},
      {"the same next named again keeps its back link",
       {{'a', 'b'}, {'a', 'b'}},
       "",
       {{'b', false, 'a'}, {'a', true, 'b'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ulix::View view;
    std::map<char, ulix::Frame*> frames;
    for (char name : std::string("abcd")) {
      // Each frame is created with new and deleted at the end of the case, or earlier when the
      // table deletes it, always after being removed from its parents.
      frames[name] = new testsupport::FocusableFrame;
      view.get_root().push_back(*frames[name]);
    }
    for (const Link& l : c.links) frames[l.from]->set_next_focus(*frames[l.to]);
    for (char name : c.deleted) {
      frames[name]->remove_from_parents();
      delete frames[name];
      // Deleted frames leave the map too, so later steps and the cleanup touch only living frames.
      frames.erase(name);
    }
    for (const Step& step : c.steps) {
      SCOPED_TRACE(std::string(1, step.from) + (step.forward ? " Tab" : " Shift+Tab"));
      // Each step starts with no focus holder; postponed work runs before and after the move, and
      // the holder is checked only after it has run.
      view.release_keyboard_focus();
      view.process_postponed();
      if (step.forward) frames[step.from]->give_keyboard_focus_to_next();
      else frames[step.from]->give_keyboard_focus_to_prev();
      view.process_postponed();
      // '-' expects no holder at all.
      ulix::Frame* expected = step.lands == '-' ? nullptr : frames.at(step.lands);
      EXPECT_EQ(view.get_keyboard_focus_holder(), expected);
    }
    for (auto& [name, frame] : frames) {
      frame->remove_from_parents();
      delete frame;
    }
  }
}
