// The widget base, the layout queue and the focus chain, headless: widgets
// that log what they are asked to show, an embedder that logs its layouts,
// and frames of a window-less view for the focus chain.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "focusable_frame.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/EventDispatcherStandard.h"
#include "nuv/ulix/View.h"
#include "nuv/wexa/WidgetEmbedderBase.h"
#include "nuv/wexa/WidgetKeyboardFocusBase.h"
#include "nuv/wexa/WidgetLayoutManager.h"

namespace {

namespace wexa = nuv::wexa;
namespace ulix = nuv::ulix;
using Log = std::vector<std::string>;

// Booleans are written as 1 or 0, so logged steps read like the step names.
std::string yes_no(bool v) { return v ? "1" : "0"; }

// Logs each call the base makes to show a change, and reports fixed layout bounds and margin, so
// tests compare exactly what the base forwards.
class LogWidget : public virtual wexa::WidgetBase {
 public:
  explicit LogWidget(Log& log) : _log(log) {}
  void get_layout_bounds(wexa::Rect& out) override { out = wexa::Rect(0, 0, 10, 10); }
  void get_layout_margin(wexa::Rect& out) override { out = wexa::Rect(1, 2, 3, 4); }
  // Positions are logged truncated to int, and durations by std::to_string with six decimals, such
  // as 0.500000.
  void do_set_origin(const wexa::Point& p, double d, nuv::dravo::TransitionFunction) override {
    _log.push_back("origin " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + " " + std::to_string(d));
  }
  void do_set_size(const wexa::Size& s, double d, nuv::dravo::TransitionFunction) override {
    _log.push_back("size " + std::to_string(int(s.w)) + "x" + std::to_string(int(s.h)) + " " + std::to_string(d));
  }
  bool do_set_enabled(bool e) override {
    _log.push_back("enabled " + yes_no(e));
    return true;
  }
  bool do_set_visible(bool v) override {
    _log.push_back("visible " + yes_no(v));
    return true;
  }
  void do_set_frame_enabled(bool e) override { _log.push_back("frame " + yes_no(e)); }

 protected:
  // This is a reference, so the log must outlive the widget. The fixture declares log before any
  // widget a test creates.
  Log& _log;
};

// The root of a widget tree: logs each layout and may ask for more.
class Embedder : public wexa::WidgetEmbedderBase, public LogWidget {
 public:
  // The embedder has one slot, so widgets are inserted at slot 0.
  Embedder(Log& log, const char* name) : LogWidget(log), _name(name) { set_nbr_slots(1); }
  // _then runs at most once per request. It is moved out and cleared before the call, so the
  // callback may set a new _then or queue layouts without this call running it again. A moved-from
  // std::function is not guaranteed to be empty, hence the explicit nullptr.
  void process_layout() override {
    _log.push_back(std::string("layout ") + _name);
    if (_then) {
      auto then = std::move(_then);
      _then = nullptr;
      then();
    }
  }
  std::function<void()> _then;
  // Names are given before the embedders are ordered by address, so the address test relabels
  // them.
  void rename(const char* name) { _name = name; }

 private:
  const char* _name;
};

class Widgets : public ::testing::Test {
 protected:
  // The layout manager is one instance shared by every test. Draining it here keeps requests from
  // reaching the next test.
  void TearDown() override { wexa::WidgetLayoutManager::use_instance().process(); }
  wexa::WidgetLayoutManager& manager = wexa::WidgetLayoutManager::use_instance();
  Log log;
};

// The widget starts visible and enabled, so the first "visible 1" logs nothing. The frame goes off
// when either state is off and comes back only when both are on. Only visibility changes queue a
// layout for the embedder.
TEST_F(Widgets, VisibilityAndEnabledStateShowOnlyChangesAndKeepTheFrameDisabledWhileEitherIsOff) {
  Embedder top(log, "top");
  LogWidget w(log);
  top.insert(w, 0);
  struct Step {
    const char* what;
    Log expected;
    bool layout;  // the embedder was asked for layout
  };
  const Step steps[] = {
      {"visible 1", {}, false},
      {"hide", {"visible 0", "frame 0"}, true},
      {"hide", {}, false},
      {"enabled 0", {"enabled 0", "frame 0"}, false},
      {"visible 1", {"visible 1", "frame 0"}, true},
      {"enabled 0", {}, false},
      {"enabled 1", {"enabled 1", "frame 1"}, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    log.clear();
    const std::string what = s.what;
    if (what == "hide") w.hide();
    else if (what.rfind("visible", 0) == 0) w.set_visible(what.back() == '1');
    else if (what == "enabled 0") w.disable();
    else w.set_enabled(true);
    EXPECT_EQ(log, s.expected);
    EXPECT_EQ(manager.is_queued(top), s.layout);
    // Dequeue so that the next step sees only its own request.
    manager.remove(top);
  }
}

TEST_F(Widgets, LayoutParametersAskForLayoutOnlyWhenTheyChange) {
  Embedder top(log, "top");
  LogWidget w(log);
  top.insert(w, 0);
  // Clears the queue, applies one change and reports whether that change queued the embedder.
  const auto asks = [&](auto change) {
    manager.remove(top);
    change();
    return manager.is_queued(top);
  };
  EXPECT_FALSE(asks([&] { w.set_value_a(0); }));
  EXPECT_TRUE(asks([&] { w.set_value_a(2); }));
  EXPECT_FALSE(asks([&] { w.set_value_a(2); }));
  EXPECT_TRUE(asks([&] { w.set_value_b(1); }));
  EXPECT_TRUE(asks([&] { w.set_margin(wexa::Rect(0, 0, 0, 1)); }));
  EXPECT_FALSE(asks([&] { w.set_margin(wexa::Rect(0, 0, 0, 1)); }));
  EXPECT_TRUE(asks([&] { w.set_offset(5, 0); }));
  EXPECT_FALSE(asks([&] { w.set_offset(5, 0); }));
  // get_margin adds the set margin to the layout margin: (1, 2, 3, 4) + (0, 0, 0, 1) = (1, 2, 3,
  // 5).
  wexa::Rect margin;
  w.get_margin(margin);
  EXPECT_EQ(margin, wexa::Rect(1, 2, 3, 5));
}

// The offset (5, 7) is added only to what reaches do_set_origin: 10 + 5 = 15 and 20 + 7 = 27.
// get_bounds keeps the unshifted rectangle.
TEST_F(Widgets, GeometryGoesToTheWidgetWithTheOffsetAndItsOwnAnimation) {
  LogWidget w(log);
  w.set_offset(5, 7);
  w.move_to(wexa::Rect(10, 20, 30, 40), 0.5, nuv::dravo::transition_linear);
  EXPECT_EQ(log, (Log{"origin 15,27 0.500000", "size 30x40 0.500000"}));
  EXPECT_EQ(w.get_bounds(), wexa::Rect(10, 20, 30, 40));
  log.clear();
  // set_size takes no duration, so it uses the widget's own 0.25 transition. The explicit 0 passed
  // to set_origin is used as given.
  w.set_transition_quarter();
  w.set_size(wexa::Size(8, 9));
  w.set_origin(wexa::Point(1, 1), 0, nuv::dravo::transition_step_end);
  EXPECT_EQ(log, (Log{"size 8x9 0.250000", "origin 6,8 0.000000"}));
  EXPECT_EQ(w.get_bounds(), wexa::Rect(1, 1, 8, 9));
}

TEST_F(Widgets, AnEmbedderAskingSeveralTimesIsLaidOutOnceAndNotAfterRemoval) {
  Embedder top(log, "top");
  // Three requests lead to one layout, because a queued embedder is not added twice.
  for (int i = 0; i < 3; ++i) top.invalidate_layout();
  manager.process();
  EXPECT_EQ(log, Log{"layout top"});
  log.clear();
  manager.process();
  EXPECT_TRUE(log.empty());
  // Removing one that is not queued changes nothing; a queued one is dropped.
  Embedder other(log, "other");
  manager.remove(other);
  top.invalidate_layout();
  manager.remove(top);
  manager.process();
  EXPECT_TRUE(log.empty());
}

TEST_F(Widgets, AnEmbedderQueuedDuringThePassGoesNowWhenBehindTheCurrentOneElseNextPass) {
  // The queue runs in address order.
  auto one = std::make_unique<Embedder>(log, "low");
  auto two = std::make_unique<Embedder>(log, "high");
  // The swap puts the lower address in one, whatever order the allocations came in.
  if (two.get() < one.get()) std::swap(one, two);
  Embedder& low = *one;
  Embedder& high = *two;
  low.rename("low");
  high.rename("high");
  // high sits behind low in the queue, so a request made during low's layout runs in the same
  // pass.
  low._then = [&] { high.invalidate_layout(); };
  low.invalidate_layout();
  manager.process();
  EXPECT_EQ(log, (Log{"layout low", "layout high"}));
  log.clear();
  // low has already been passed when high asks for it, so low waits for the next pass. The log is
  // not cleared after that first process, which is why both lines appear after the second.
  high._then = [&] { low.invalidate_layout(); };
  high.invalidate_layout();
  manager.process();
  EXPECT_EQ(log, Log{"layout high"});
  manager.process();
  EXPECT_EQ(log, (Log{"layout high", "layout low"}));
}

// The focus order comes only from link_next_focus. The frame is what receives the keyboard focus.
struct FocusWidget : public wexa::WidgetKeyboardFocusBase {
  explicit FocusWidget(ulix::Frame& frame) : _frame(frame) {}
  ulix::Frame& get_focus_frame() override { return _frame; }
  void set_next_focus(wexa::WidgetKeyboardFocusBase& next) override { link_next_focus(next); }
  ulix::Frame& _frame;
};

TEST(WidgetFocus, AChainOfThreeMovesTheFocusForwardAndBack) {
  ulix::View view;
  using testsupport::FocusableFrame;
  // The frames are declared before the widgets, so the widgets are destroyed first.
  ulix::AutoFramePtr<FocusableFrame> frames[3] = {ulix::AutoFramePtr<FocusableFrame>(new FocusableFrame("a")),
                                                  ulix::AutoFramePtr<FocusableFrame>(new FocusableFrame("b")),
                                                  ulix::AutoFramePtr<FocusableFrame>(new FocusableFrame("c"))};
  for (auto& f : frames) view.get_root().push_back(*f);
  FocusWidget a(*frames[0]), b(*frames[1]), c(*frames[2]);
  a.set_next_focus(b);
  b.set_next_focus(c);
  frames[0]->give_keyboard_focus();
  // The holder is read only after process_postponed has run the postponed focus request.
  view.process_postponed();
  ASSERT_EQ(view.get_keyboard_focus_holder(), frames[0].get());
  const struct {
    bool forward;
    int holder;
  } moves[] = {{true, 1}, {true, 2}, {false, 1}, {false, 0}};
  for (const auto& m : moves) {
    ulix::Frame* from = view.get_keyboard_focus_holder();
    if (m.forward) from->give_keyboard_focus_to_next();
    else from->give_keyboard_focus_to_prev();
    view.process_postponed();
    EXPECT_EQ(view.get_keyboard_focus_holder(), frames[m.holder].get()) << m.holder;
  }
}

}  // namespace
