// A small editor scene driven only by messages, the control base and its
// listeners. The test plays the window: it owns the two roots, sends down
// messages into them and receives the up messages that climb out.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pengui/BackgroundItem.h"
#include "pengui/ControlInterface.h"
#include "pengui/CtrlGroupItem.h"
#include "pengui/CtrlGroupSplit.h"
#include "pengui/DefaultEventListener.h"
#include "pengui/Messages.h"
#include "pengui/MiscMgrInterface.h"

namespace pengui {
namespace {

using Log = std::vector<std::string>;

// The window: records the up messages that reach it and answers 0.
class Window : public MessageHandlerInterface {
 public:
  // Records the area of each Invalidate and counts each SetTimer, then answers 0 to every message;
  // the tests compare this 0 with the -1 that comes back once the root has no parent.
  int32_t handle_message(MessageInterface& msg) override {
    if (auto* inv = dynamic_cast<Invalidate*>(&msg)) invalidated.push_back(inv->get_rect());
    if (dynamic_cast<SetTimer*>(&msg)) ++timers;
    return 0;
  }
  // Areas in the order the Invalidate messages arrived, so a test can check both how many repaints
  // were asked for and where.
  std::vector<Rect> invalidated;
  int timers = 0;
};

// A control that writes what reaches it into a shared log.
class Probe : public ControlInterface {
 public:
  // Position and size go to the control base. click_result is the answer the click handler gives:
  // 0 by default, 1 for the scene's knob.
  Probe(Log& log, std::string name, Point rel, Point size, int32_t click_result = 0)
      : ControlInterface(rel, nullptr, 0.0, size), _log(log), _name(std::move(name)), _click_result(click_result) {}

  // Logs first and then runs the optional hook, so a hook that changes the group still leaves this
  // control's line in the log. The mouse test expects a non-zero answer here to keep the click
  // from reaching the controls below.
  int32_t handle_mouse_click(MouseClick& msg) override {
    _log.push_back(_name + " click");
    if (on_click) on_click(msg);
    return _click_result;
  }
  int32_t handle_redraw(Redraw&) override {
    _log.push_back(_name + " draw");
    return 0;
  }
  // Logged as "<name> stop", which the hide and disable tests look for.
  void stop_interaction() override { _log.push_back(_name + " stop"); }
  // The mouse test drops these lines so it can compare only the click order.
  void set_selected(bool flag) override { _log.push_back(_name + (flag ? " selected" : " deselected")); }

  // Runs inside the click handler, so a test can change the group's control list while the group
  // is still dispatching.
  std::function<void(MouseClick&)> on_click;

 private:
  // Held by reference, so a Probe must not outlive the log it writes into.
  Log& _log;
  std::string _name;
  int32_t _click_result;
};

// Logs each Redraw and then hands every message to BackgroundItem, so the base behaviour stays the
// same and the redraw test can see the background painted before any control.
class LoggedBackground : public BackgroundItem {
 public:
  explicit LoggedBackground(Log& log) : _log(log) {}
  int32_t handle_graphic_message(MessageInterface& msg) override {
    if (dynamic_cast<Redraw*>(&msg)) _log.push_back("background draw");
    return BackgroundItem::handle_graphic_message(msg);
  }

 private:
  Log& _log;
};

// Builds a click with a zero-size area at one point. A buttons value of 0 is what the gesture test
// uses for a release.
MouseClick press_at(int32_t x, int32_t y, int32_t buttons = 1) {
  return MouseClick(Rect(x, y, x, y), Point(x, y), buttons, 0, 0);
}

// A vertical split of two groups (50 and 285 pixels high) under a window,
// the lower group holding a nested group, and a background item.
struct Scene {
  // Declared before the probes and the background, which take references to it, so it is built
  // first and destroyed last.
  Log log;
  // Declared before root so it exists when root.set_parent points at it, and outlives it.
  Window window;
  LoggedBackground background{log};
  CtrlGroupSplit root{0};
  CtrlGroupItem top, panel, nested;
  // top: two overlapping controls; `tall` reaches into the panel's strip.
  Probe under{log, "under", Point(10, 10), Point(20, 20)};
  Probe over{log, "over", Point(15, 15), Point(20, 20)};
  // It reaches from y 0 to 80, past the top strip's 50-pixel height, which the redraw and click
  // cases use.
  Probe tall{log, "tall", Point(200, 0), Point(20, 80)};
  // panel: one control of its own after a nested group's control.
  Probe inner{log, "inner", Point(0, 0), Point(30, 30)};
  // Answers 1 to clicks. Its relative position (20,20) under the panel at (0,50) puts it at
  // (20,70), with its far corner at (50,100).
  Probe knob{log, "knob", Point(20, 20), Point(30, 30), 1};

  // Controls are added in drawing order. The nested group goes in before knob, so inner draws
  // before knob. The strips of 50 and 285 pixels stack to a height of 335.
  Scene() {
    root.set_parent(&window);
    background.set_parent(&window);
    root.set_position(Point(0, 0));
    top.push_back_control(under);
    top.push_back_control(over);
    top.push_back_control(tall);
    nested.push_back_control(inner);
    panel.push_back_group(nested);
    panel.push_back_control(knob);
    // Strips stack in push order: top covers y 0 to 49 and panel starts at 50.
    root.push_back(top, 50);
    root.push_back(panel, 285);
    // The same show message goes to both roots so that every item is visible before the log is
    // cleared.
    ShowObject show(kWholeWindowArea, true);
    root.handle_message(show);
    background.handle_message(show);
    log.clear();
  }

  // What the window does for one paint tile.
  void paint(const Rect& area) {
    // The background is sent the tile before the split, which keeps its line first in each redraw
    // log.
    Redraw redraw(nullptr, area);
    background.handle_message(redraw);
    root.handle_message(redraw);
  }
};

// Each absolute position is the relative one plus its group's origin: knob is (20,20) + (0,50) =
// (20,70).
TEST(Scene, SplitLaysOutItsChildren) {
  Scene s;
  EXPECT_EQ(s.top.get_position(), Point(0, 0));
  EXPECT_EQ(s.panel.get_position(), Point(0, 50));
  // The height 335 is 50 + 285.
  EXPECT_EQ(s.root.get_bounding_rect(), Rect(0, 0, 536870911, 335)) << "the other extent keeps its earlier value";
  EXPECT_EQ(s.knob.get_position(), Point(20, 70));
  EXPECT_EQ(s.inner.get_position(), Point(0, 50)) << "nested groups share their parent's origin";
  // A y above the first strip still maps to strip 0, and a y past the last strip maps to strip 1.
  EXPECT_EQ(s.root.find_child(Point(0, -5)), 0);
  EXPECT_EQ(s.root.find_child(Point(0, 49)), 0);
  EXPECT_EQ(s.root.find_child(Point(0, 50)), 1);
  EXPECT_EQ(s.root.find_child(Point(0, 9999)), 1);
  // The second strip's offset is the first strip's height, 50.
  EXPECT_EQ(s.root.get_offset(1), 50);
}

TEST(Scene, MouseMessagesReachTheTopmostControlFirst) {
  struct Case {
    const char* what;
    Point at;
    int32_t over_result;
    Log expected;
    int32_t result;
  } cases[] = {
      {"both under the pointer, the top one answers 0", {20, 20}, 0, {"over click", "under click"}, 0},
      {"the top one answers 1", {20, 20}, 1, {"over click"}, 1},
      {"only the lower one", {12, 12}, 0, {"under click"}, 0},
      // `tall` reaches y = 60, but the split passes the click to the panel only.
      {"the split passes a click only to its strip", {205, 60}, 0, {}, 0},
      {"a control of the panel", {25, 75}, 0, {"knob click"}, 1},
      {"the nested group's control, under nothing else", {5, 55}, 0, {"inner click"}, 0},
  };
  // Each case builds a fresh scene, so no selection or answer carries over from the last one.
  for (const auto& c : cases) {
    Scene s;
    // `over` again, with the wanted answer, still above `under`.
    Probe answering(s.log, "over", Point(15, 15), Point(20, 20), c.over_result);
    // Both are taken out and pushed back in this order, giving under, answering, tall: the
    // replacement stays above under and tall stays last.
    s.top.remove_control(&s.over);
    s.top.remove_control(&s.tall);
    s.top.push_back_control(answering);
    s.top.push_back_control(s.tall);
    // Lays out the re-added controls so that their absolute positions match the strip again.
    s.root.update_position();
    // Drops whatever the removals and additions logged.
    s.log.clear();
    MouseClick click = press_at(c.at.get_x(), c.at.get_y());
    // (A press also selects each enabled control before its handler runs.)
    Log got;
    // The split answers 0 whatever its group answered, so the group's own answer is checked apart
    // from it.
    EXPECT_EQ(s.root.handle_message(click), 0) << c.what << ": a split answers 0";
    for (const auto& line : s.log)
      if (line.find("selected") == std::string::npos) got.push_back(line);
    EXPECT_EQ(got, c.expected) << c.what;
    // The group's own answer.
    s.log.clear();
    // Uses the same 50-pixel edge as the split. For example, (25,75) picks panel, where knob
    // answers 1.
    CtrlGroupItem& group = c.at.get_y() < 50 ? s.top : s.panel;
    // Sent straight to the group, which bypasses the split's strip check; this is why the log was
    // cleared first.
    EXPECT_EQ(group.handle_message(click), c.result) << c.what;
  }
}

TEST(Scene, RedrawOrderAndSplitAreas) {
  Scene s;
  s.paint(Rect(0, 0, 300, 335));
  // The background comes first, then the controls in the order they were added, with the nested
  // group's inner ahead of knob.
  EXPECT_EQ(s.log, (Log{"background draw", "under draw", "over draw", "tall draw", "inner draw", "knob draw"}));

  // A tile across the edge of the two strips reaches both groups; only the
  // controls it overlaps draw.
  s.log.clear();
  // The tile spans y 40 to 60. under (10 to 30) and over (15 to 35) end above it, tall (0 to 80)
  // crosses it, inner (50 to 80) meets it, and knob starts at 70.
  s.paint(Rect(0, 40, 300, 60));
  EXPECT_EQ(s.log, (Log{"background draw", "tall draw", "inner draw"}));

  // A tile inside the panel's strip leaves the top group out, `tall` too.
  s.log.clear();
  // tall still reaches y 80 here, but the split sends this tile only to the panel.
  s.paint(Rect(0, 60, 300, 100));
  EXPECT_EQ(s.log, (Log{"background draw", "inner draw", "knob draw"}));
}

TEST(Scene, HidingStopsInteractionsAndDrawing) {
  Scene s;
  ShowObject hide(kWholeWindowArea, false);
  // Hiding reaches every control and calls stop_interaction on each in insertion order, as the
  // next checks show.
  s.root.handle_message(hide);
  EXPECT_FALSE(s.knob.is_shown());
  EXPECT_FALSE(s.panel.is_visible());
  Log stops;
  for (const auto& line : s.log)
    if (line.find(" stop") != std::string::npos) stops.push_back(line);
  EXPECT_EQ(stops, (Log{"under stop", "over stop", "tall stop", "inner stop", "knob stop"}));
  s.log.clear();
  s.paint(Rect(0, 0, 300, 335));
  EXPECT_EQ(s.log, (Log{"background draw"})) << "hidden controls draw nothing";
  // Hidden controls ask for no repaint.
  EXPECT_TRUE(s.knob.set_value(0.7, 1));
  EXPECT_TRUE(s.window.invalidated.empty());
}

TEST(Scene, AHandlerThatAddsAControlEndsTheDispatch) {
  Scene s;
  Probe added(s.log, "added", Point(0, 0), Point(5, 5));
  // Adds a control to top while top is still dispatching this click to its controls.
  s.over.on_click = [&](MouseClick&) { s.top.push_back_control(added); };
  MouseClick click = press_at(20, 20);
  s.root.handle_message(click);
  Log clicks;
  for (const auto& line : s.log)
    if (line.find(" click") != std::string::npos) clicks.push_back(line);
  EXPECT_EQ(clicks, (Log{"over click"})) << "`under` is not reached once the list changed";
  // Four controls: under, over, tall and the added one.
  EXPECT_EQ(s.top.get_nbr_controls(), 4);
  // The first removal answers 0. The second finds nothing and answers -1, and the removal has also
  // cleared the control's parent.
  EXPECT_EQ(s.top.remove_control(&added), 0);
  EXPECT_EQ(s.top.remove_control(&added), -1) << "not in the group any more";
  EXPECT_EQ(added.get_parent(), nullptr);
}

TEST(Scene, UpMessagesClimbToTheWindow) {
  Scene s;
  int32_t id = 0;
  SetTimer set(&s.inner, 0.1f, id);
  // The message climbs from inner through nested, panel, top and root to the window, which counts
  // it and answers 0.
  EXPECT_EQ(s.inner.handle_message(set), 0) << "control, nested group, group, split, window";
  EXPECT_EQ(s.window.timers, 1);
  s.knob.set_value_by_user(0.5, 200);
  ASSERT_EQ(s.window.invalidated.size(), 1u);
  // The knob's area is its position (20,70) plus its size (30,30).
  EXPECT_EQ(s.window.invalidated[0], Rect(20, 70, 50, 100));
  // Without a window, the top answers -1.
  s.root.set_parent(nullptr);
  EXPECT_EQ(s.inner.handle_message(set), -1);
  MenuStop stop;
  EXPECT_EQ(s.knob.handle_message(stop), -1);
  // A control with no parent at all also answers -1.
  Probe orphan(s.log, "orphan", Point(0, 0), Point(1, 1));
  EXPECT_EQ(orphan.handle_message(set), -1);
}

// A listener that writes its calls into the log, with a hook per call.
class Recorder : public DefaultEventListener {
 public:
  Recorder(Log& log, std::string name) : _log(log), _name(std::move(name)) {}
  // Logs the gesture code and grants the request unless refuse is set; one refusal stops the whole
  // change in the tests below.
  bool may_begin_gesture(int code) override {
    _log.push_back(_name + " may " + std::to_string(code));
    return !refuse;
  }
  bool on_begin_gesture(int) override {
    _log.push_back(_name + " begin");
    return true;
  }
  void on_end_gesture(int) override { _log.push_back(_name + " end"); }
  // The user path goes through this filter and the set_value path through filter_set_value; both
  // come before filter_value.
  double filter_user_value(double v, int) override {
    _log.push_back(_name + " user");
    return user(v);
  }
  double filter_set_value(double v, int) override {
    _log.push_back(_name + " set");
    return v;
  }
  // The hook runs in the middle of notification, which the listener-change test relies on. The
  // base result is then passed through last.
  double filter_value(double v, int code) override {
    _log.push_back(_name + " value");
    if (hook) hook();
    return last(DefaultEventListener::filter_value(v, code));
  }
  void on_selected() override { _log.push_back(_name + " on_selected"); }

  bool refuse = false;
  // Identity by default; a test swaps it for a transform.
  std::function<double(double)> user = [](double v) { return v; };
  std::function<double(double)> last = [](double v) { return v; };
  std::function<void()> hook;

 private:
  Log& _log;
  std::string _name;
};

TEST(ControlBase, ValuePathsThroughListeners) {
  struct Case {
    const char* what;
    bool by_user;
    bool second_refuses;
    double in;
    double stored;
    bool result;
    Log calls;
  } cases[] = {
      {"user change through two filter passes", true, false, 0.2, 0.5, true,
       {"a may 200", "b may 200", "a user", "b user", "a value", "b value"}},
      {"the second listener refuses", true, true, 0.2, 0.0, false, {"a may 200", "b may 200"}},
      {"a change from outside uses filter_set_value", false, false, 0.2, 0.3, true,
       {"a may 200", "b may 200", "a set", "b set", "a value", "b value"}},
  };
  for (const auto& c : cases) {
    Log log;
    Window window;
    // The group has a window and is shown, so an invalidation from the control can reach the
    // window.
    CtrlGroupItem group;
    group.set_parent(&window);
    ShowObject show(kWholeWindowArea, true);
    group.handle_message(show);
    Probe control(log, "p", Point(0, 0), Point(4, 4));
    group.push_back_control(control);
    Recorder a(log, "a"), b(log, "b");
    a.user = [](double v) { return v * 2; };
    b.last = [](double v) { return v + 0.1; };
    b.refuse = c.second_refuses;
    control.set_listener(&a);
    // b goes after a, which sets the order of the calls in the expected logs.
    control.push_back_listener(&b);
    EXPECT_EQ(a.get_control(), &control);
    log.clear();
    bool result = c.by_user ? control.set_value_by_user(c.in, 200) : control.set_value(c.in, 200);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_DOUBLE_EQ(control.get_value(), c.stored) << c.what;
    EXPECT_EQ(log, c.calls) << c.what;
    // The repaint is counted through the window, so a refused change must leave the count at 0.
    EXPECT_EQ(window.invalidated.size(), c.result ? 1u : 0u) << c.what << ": redrawn only when stored";
  }
}

// With no listener, the value is stored as given. The repaint area is rel (3,4) + group (10,10) =
// (13,14), and adding size 4 gives (17,18).
TEST(ControlBase, NoListenersAndRedrawFlag) {
  Log log;
  Window window;
  CtrlGroupItem group;
  group.set_parent(&window);
  ShowObject show(kWholeWindowArea, true);
  group.handle_message(show);
  Probe control(log, "p", Point(3, 4), Point(4, 4));
  group.push_back_control(control);
  // Moved after the control was added, and the control's area still follows the group.
  group.set_position(Point(10, 10));
  EXPECT_TRUE(control.set_value_by_user(0.3, 7));
  EXPECT_DOUBLE_EQ(control.get_value(), 0.3);
  ASSERT_EQ(window.invalidated.size(), 1u);
  EXPECT_EQ(window.invalidated[0], Rect(13, 14, 17, 18));
  // This turns off only the repaint for user changes: set_value below still asks for one.
  control.set_redraw_on_user_value(false);
  control.set_value_by_user(0.4, 7);
  EXPECT_EQ(window.invalidated.size(), 1u);
  control.set_value(0.4, 7);
  EXPECT_EQ(window.invalidated.size(), 2u) << "set_value always redraws";
  control.set_default_value(0.25);
  // Stores the default set just above.
  control.reset_value(1);
  EXPECT_DOUBLE_EQ(control.get_value(), 0.25);
  // A listener with no overrides passes 0.9 through unchanged.
  DefaultEventListener plain;
  control.set_listener(&plain);
  EXPECT_TRUE(control.set_value_by_user(0.9, 200));
  EXPECT_DOUBLE_EQ(control.get_value(), 0.9);
}

TEST(ControlBase, GesturesAndSelectionRules) {
  Log log;
  Probe control(log, "p", Point(0, 0), Point(4, 4));
  Recorder a(log, "a"), b(log, "b");
  control.set_listener(&a);
  control.push_back_listener(&b);
  // Every listener is asked first, then each begins; end is sent to each listener in the same
  // order.
  control.begin_gesture(200);
  control.end_gesture(200);
  EXPECT_EQ(log, (Log{"a may 200", "b may 200", "a begin", "b begin", "a end", "b end"}));
  log.clear();
  b.refuse = true;
  // a granted and b refused, yet a does not begin either.
  control.begin_gesture(200);
  EXPECT_EQ(log, (Log{"a may 200", "b may 200"})) << "no begin once one refused";

  struct Case {
    const char* what;
    bool enabled;
    int32_t buttons;
    Log calls;
  } cases[] = {
      {"press", true, 1, {"a on_selected", "p selected", "p click"}},
      {"release never selects", true, 0, {"p click"}},
      {"a disabled press reaches the handler unselected", false, 2, {"p click"}},
  };
  // An enabled press notifies the listener, then selects the control, then runs the click handler.
  for (const auto& c : cases) {
    Log clog;
    Probe p(clog, "p", Point(0, 0), Point(4, 4));
    Recorder r(clog, "a");
    p.set_listener(&r);
    if (!c.enabled) p.disable();
    // Clears the "p stop" that disable() logged.
    clog.clear();
    MouseClick click = press_at(1, 1, c.buttons);
    p.handle_message(click);
    EXPECT_EQ(clog, c.calls) << c.what;
    // Selected only for an enabled control with a button down.
    EXPECT_EQ(p.is_selected(), c.enabled && c.buttons != 0) << c.what;
  }

  Log dlog;
  Probe p(dlog, "p", Point(0, 0), Point(4, 4));
  p.disable();
  // Disabling stops any interaction in progress.
  EXPECT_EQ(dlog, (Log{"p stop"}));
  EXPECT_FALSE(p.is_enabled());
  p.enable();
  EXPECT_TRUE(p.is_enabled());
}

// A change to the listener list during notification throws std::runtime_error and leaves the list
// and the value as they were. Moving a listener to the back reports remove_listener in its
// message.
TEST(ControlBase, ListenerChangesDuringNotificationThrow) {
  struct Case {
    const char* what;
    std::function<void(ControlInterface&, EventListenerInterface&)> change;
    const char* text;
  } cases[] = {
      {"set_listener", [](ControlInterface& c, EventListenerInterface& l) { c.set_listener(&l); },
       "pengui::ControlInterface::set_listener() : Recursive call."},
      {"push_back_listener", [](ControlInterface& c, EventListenerInterface& l) { c.push_back_listener(&l); },
       "pengui::ControlInterface::push_back_listener() : Recursive call."},
      {"remove_listener", [](ControlInterface& c, EventListenerInterface& l) { c.remove_listener(&l); },
       "pengui::ControlInterface::remove_listener() : Recursive call."},
      {"move_listener_to_back", [](ControlInterface& c, EventListenerInterface& l) { c.move_listener_to_back(&l); },
       "pengui::ControlInterface::remove_listener() : Recursive call."},
  };
  for (const auto& c : cases) {
    Log log;
    Probe control(log, "p", Point(0, 0), Point(4, 4));
    Recorder a(log, "a"), b(log, "b");
    DefaultEventListener other;
    control.set_listener(&a);
    control.push_back_listener(&b);
    // Runs inside a's filter_value, while the listeners are being notified.
    a.hook = [&] { c.change(control, other); };
    try {
      control.set_value_by_user(0.5, 200);
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.text) << c.what;
    }
    EXPECT_EQ(control.get_nbr_listeners(), 2) << c.what;
    EXPECT_EQ(control.get_listener_at(0), &a);
    EXPECT_EQ(control.get_listener_at(1), &b);
    EXPECT_DOUBLE_EQ(control.get_value(), 0.0) << c.what << ": nothing stored";
    // The guard is lifted again once the call is over.
    a.hook = nullptr;
    // With the hook cleared, the same call works, which leaves the order as b, a.
    control.move_listener_to_back(&a);
    EXPECT_EQ(control.get_listener_at(1), &a) << c.what;
  }
}

// Keeps each value and code it is given, and counts the start and end of each message.
class CountingMgr : public MiscMgrInterface {
 public:
  void on_value(double value, int code) override { values.push_back({value, code}); }
  void on_message_begin(const MessageInterface&) override { ++begins; }
  void on_message_end(const MessageInterface&) override { ++ends; }
  std::vector<std::pair<double, int>> values;
  int begins = 0, ends = 0;
};

// Stores happen both by user and from outside, each with its own code. A mouse move should show up
// as one begin and one end.
TEST(ControlBase, MiscManagerSeesEachStoredValueOnce) {
  Log log;
  Probe control(log, "p", Point(0, 0), Point(4, 4));
  DefaultEventListener listener;
  CountingMgr mgr;
  // Linking the manager through the listener also gives the manager a pointer back to that
  // listener.
  listener.set_misc_mgr(&mgr);
  EXPECT_EQ(mgr.get_listener(), &listener);
  control.set_listener(&listener);
  control.set_value_by_user(0.25, 200);
  control.set_value_by_user(0.5, 50);
  control.set_value(0.75, 100);
  EXPECT_EQ(mgr.values, (std::vector<std::pair<double, int>>{{0.25, 200}, {0.5, 50}, {0.75, 100}}));
  MouseMove move(Rect(1, 1, 1, 1), Point(1, 1));
  control.handle_message(move);
  EXPECT_EQ(mgr.begins, 1);
  EXPECT_EQ(mgr.ends, 1);
}

}  // namespace
}  // namespace pengui
