// A view on a window of the stand-in's desktop, driven by injected input:
// click counts and capture, keys and characters, the wheel, input that
// arrives during a run-loop pass, dropped files, and the ties between the
// Win32 capture or focus and the view's own.
#include <ole2.h>

#include <cstring>

#include "log_capture.h"
#include "nuv/task/EventProvider.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/FrameSignal.h"
#include "nuv/ulix/Key.h"
#include "view_fixture.h"
#include "win32/user_input.h"
#include "win32_testing_desktop.h"
#include "win32_testing_keyboard.h"
#include "win32_testing_ui.h"

namespace view_test {
namespace {

using win32::Button;

// Opens a 200 x 150 view with a recorder frame covering all of it. Each test injects input and
// compares the recorder's log.
class ViewInput : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // Resets the keyboard so that modifier state from an earlier test does not appear in key
    // entries.
    win32test::reset_keyboard();
    ulix::View& view = open(200, 150);
    recorder = new Recorder(view, log);
    recorder->set_size(wexa::Size(200, 150));
    view.get_root().push_back(*recorder);
    // Lets the window handle the messages from opening before any test input arrives.
    pump();
  }
  void TearDown() override {
    delete_recorder();
    ViewTest::TearDown();
  }
  // Removes the frame from the tree before deleting it, so that the view holds no pointer to a
  // deleted frame. It runs before the fixture's own teardown.
  void delete_recorder() {
    if (!recorder) return;
    recorder->remove_from_parents();
    delete recorder;
    recorder = nullptr;
  }
  // A full click: each call adds a press entry and a release entry to the log.
  void press_at(int x, int y, Button b = Button::kLeft) {
    win32::move_to(child(), x, y);
    win32::press(b);
    win32::release(b);
    pump();
  }
  void key(unsigned vk, bool down) {
    win32::inject_key(child(), vk, down);
    pump();
  }
  // Drops the data on the view's (60, 50) as a user dragging from another
  // program would; the data is released.
  win32test::DropResult drop(IDataObject* data) {
    // `win32test::drop` takes screen coordinates, so the client point is converted first.
    POINT at{60, 50};
    ClientToScreen(child(), &at);
    const win32test::DropResult result = win32test::drop(data, at.x, at.y);
    // Drops the caller's reference once the drop is done. The pump then delivers the view's queued
    // events.
    data->Release();
    pump();
    return result;
  }

  // The recorder's entries, in the order delivered.
  Log log;
  Recorder* recorder = nullptr;
};

// Tracing the steps: (21, 20) is 1 pixel and 100 ms from (20, 20), giving c2. (21, 21) gives c3.
// (23, 22) is 2 + 1 = 3 pixels away, so it restarts at c1. A press 600 ms late restarts again, and
// (24, 22) at 0 ms, 1 pixel away, continues to c2.
TEST_F(ViewInput, ClickCountsFollowTimeAndDistance) {
  struct Step {
    int x, y;
    int advance_ms;
    int clicks;
  };
  // Within the double-click time and less than 3 pixels (Manhattan) from
  // the last press a series goes on; 3 pixels or a late press start again.
  const Step steps[] = {{20, 20, 0, 1}, {21, 20, 100, 2}, {21, 21, 100, 3}, {23, 22, 100, 1},
                        {23, 22, 100, 2}, {23, 22, 600, 1}, {24, 22, 0, 2}};
  Log expected;
  for (const Step& s : steps) {
    // The clock moves before each press; the click count depends on the gap since the previous
    // press.
    win32test::advance_clock_ms(s.advance_ms);
    press_at(s.x, s.y);
    expected.push_back("press b1 c" + std::to_string(s.clicks));
    expected.push_back("release b1 p1");
  }
  EXPECT_EQ(log, expected);
}

// Each button keeps its own series: the second right press is c2, and the following left press
// starts at c1.
TEST_F(ViewInput, TheRightButtonCountsItsOwnClicks) {
  press_at(30, 30, Button::kRight);
  press_at(30, 30, Button::kRight);
  press_at(30, 30, Button::kLeft);
  EXPECT_EQ(log, (Log{"press b2 c1", "release b2 p1", "press b2 c2", "release b2 p1", "press b1 c1", "release b1 p1"}));
}

// The window takes the Win32 capture and focus on a middle press, and gives the capture back on
// release, yet the recorder logs nothing.
TEST_F(ViewInput, AMiddlePressOnlyCaptures) {
  win32::move_to(child(), 40, 40);
  win32::press(Button::kMiddle);
  pump();
  EXPECT_EQ(GetCapture(), child());
  EXPECT_EQ(GetFocus(), child());
  win32::release(Button::kMiddle);
  pump();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(log, Log{});
}

// Holds for a window that is active only because it was shown. The captured log must also stay
// free of messages.
TEST_F(ViewInput, TheFirstPressOnAJustShownWindowTakesTheCapture) {
  // The window was only shown, never clicked or brought forward by hand.
  ASSERT_EQ(GetActiveWindow(), window->get_handle());
  testsupport::LogCapture logged;
  win32::move_to(child(), 40, 40);
  win32::press(Button::kLeft);
  pump();
  EXPECT_EQ(GetCapture(), child());
  win32::release(Button::kLeft);
  pump();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(log, (Log{"press b1 c1", "release b1 p1"}));
  EXPECT_EQ(logged.messages(), std::vector<std::string>{});
}

TEST_F(ViewInput, ShiftRepeatIsSwallowedALetterRepeatIsSent) {
  key(VK_SHIFT, true);
  key(VK_SHIFT, true);  // held: an auto-repeat
  key('A', true);
  key('A', true);
  key('A', false);
  key(VK_SHIFT, false);
  // A letter key has its code (its place on the keyboard) and its letter.
  EXPECT_EQ(log, (Log{"key+ shift", "key+ shift+L0+C61", "text A", "key= shift+L0+C61", "text A",
                      "key- shift+L0+C61", "key- "}));
}

// Catching the key down suppresses the text entry. The uncaught second round logs "text b" between
// the down and up entries.
TEST_F(ViewInput, NoTextFollowsAHandledKey) {
  recorder->_catch_keys = true;
  key('B', true);
  key('B', false);
  recorder->_catch_keys = false;
  key('B', true);
  key('B', false);
  EXPECT_EQ(log, (Log{"key+ L1+C77", "key- L1+C77", "key+ L1+C77", "text b", "key- L1+C77"}));
}

// 120 units of wheel make one step: 240 gives 2 and 60 gives 0.5 on the second axis. With shift
// held, -120 goes to the first axis as -1.
TEST_F(ViewInput, ShiftTurnsTheWheelHorizontal) {
  win32::move_to(child(), 50, 50);
  win32::turn_wheel(240);
  pump();
  win32::hold_key(VK_SHIFT, true);
  win32::turn_wheel(-120);
  pump();
  win32::hold_key(VK_SHIFT, false);
  win32::turn_wheel(60);
  pump();
  EXPECT_EQ(log, (Log{"wheel 0,2", "wheel -1,0", "wheel 0,0.5"}));
}

// One window message to be sent as is.
struct Message {
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
};

// Sends window messages from inside a run-loop pass.
struct InPass {
  nuv::task::Observer observer{"test.InPass"};
  HWND hwnd = nullptr;
  std::vector<Message> messages;
  std::vector<LRESULT> results;
  size_t log_size_after = 0;
  Log* log = nullptr;
  InPass() { observer.set_process_delegate(nuv::util::Delegate::bind<&InPass::process>(this)); }
  void process(nuv::task::Event&) {
    for (const Message& m : messages) results.push_back(SendMessageW(hwnd, m.msg, m.wparam, m.lparam));
    // Taken before the pass ends, to show whether anything reached the view during it.
    log_size_after = log->size();
  }
};

// Input received during a pass is answered 0 and delivered after the pass, giving exactly the
// entries that the same seven messages gave outside a pass.
TEST_F(ViewInput, InputDuringAPassAnswersZeroAndComesAfterItUnchanged) {
  const HWND h = child();
  const std::vector<Message> messages = {
      {WM_MOUSEMOVE, 0, MAKELPARAM(30, 40)},
      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40)},
      {WM_LBUTTONUP, 0, MAKELPARAM(30, 40)},
      {WM_KEYDOWN, 'D', 1},
      {WM_CHAR, 'd', 1},
      {WM_KEYUP, 'D', static_cast<LPARAM>(0xC0000001u)},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(30, 40)},
  };
  // The same messages outside a pass give the reference.
  for (const Message& m : messages) SendMessageW(h, m.msg, m.wparam, m.lparam);
  const Log reference = log;
  // Seven messages give six entries.
  ASSERT_EQ(reference.size(), 6u);
  log.clear();
  // Without this, the press inside the pass would continue the reference's click series and its
  // count would differ.
  win32test::advance_clock_ms(1000);  // a new click series

  InPass in_pass;
  in_pass.hwnd = h;
  in_pass.messages = messages;
  in_pass.log = &log;
  // The observer is added and an event is posted to it, so `loop.process` runs `InPass::process`.
  loop.add_observer(in_pass.observer);
  in_pass.observer.post(nuv::task::take_event("test.InPass"));
  loop.process();
  EXPECT_EQ(in_pass.results, std::vector<LRESULT>(messages.size(), 0));
  EXPECT_EQ(in_pass.log_size_after, 0u);  // nothing reached the view during the pass
  EXPECT_EQ(log, reference);
  loop.remove_observer(in_pass.observer);
}

// Three files arrive as one data event with one file URL per item, in drop order. The item for "b
// c.txt" carries the space as %20. The drag is offered as a link on enter, and the drop reports no
// effect.
TEST_F(ViewInput, ThreeDroppedFilesGiveOneDataEventInOrder) {
  const win32test::DropResult result =
      drop(win32test::make_file_drop({u"C:\\drop\\a.txt", u"C:\\drop\\b c.txt", u"C:\\drop\\d.txt"}));
  ASSERT_TRUE(result.reached);
  EXPECT_EQ(result.enter, S_OK);
  EXPECT_EQ(result.enter_effect, DWORD(DROPEFFECT_LINK));
  EXPECT_TRUE(result.dropped);
  EXPECT_EQ(result.drop_effect, DWORD(DROPEFFECT_NONE));
  ASSERT_EQ(recorder->_data.size(), 1u);
  const ulix::Data& data = recorder->_data[0];
  const char* const names[] = {"/a.txt", "/b%20c.txt", "/d.txt"};
  ASSERT_EQ(data.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const auto& item = data.get_items()[i];
    ASSERT_EQ(item.count(ulix::Data::TYPE_FILE_URL), 1u);
    const ulix::Data::Bytes& bytes = item.at(ulix::Data::TYPE_FILE_URL);
    ASSERT_FALSE(bytes.empty());
    // Each URL is stored with a trailing zero byte, which is left out of the string built next.
    EXPECT_EQ(bytes.back(), 0);
    const std::string url(bytes.begin(), bytes.end() - 1);
    EXPECT_EQ(url.rfind("file:", 0), 0u) << url;
    EXPECT_EQ(url.substr(url.size() - std::strlen(names[i])), names[i]) << url;
  }
  int data_events = 0;
  for (const auto& entry : log) data_events += entry.rfind("data", 0) == 0;
  EXPECT_EQ(data_events, 1);
}

// Data without files is refused on entering, so no drop happens and the recorder gets no data.
TEST_F(ViewInput, DataWithoutFilesIsRefusedAtEnter) {
  const win32test::DropResult result = drop(win32test::make_data_without_files());
  ASSERT_TRUE(result.reached);
  EXPECT_NE(result.enter, S_OK);
  EXPECT_EQ(result.enter_effect, DWORD(DROPEFFECT_NONE));
  EXPECT_FALSE(result.dropped);
  EXPECT_TRUE(recorder->_data.empty());
}

// A surrogate pair gives the same text as the whole character. A lone half is dropped and the
// character after it still arrives. `UNICODE_NOCHAR` logs nothing.
TEST_F(ViewInput, CharactersBeyondU0000FFFFArriveWhole) {
  struct Case {
    const char* name;
    std::vector<WPARAM> units;  // WM_CHAR, or one WM_UNICHAR when a unit is above 0xFFFF
    Log expected;
  };
  const Case cases[] = {
      {"pair", {0xD83D, 0xDE00}, {"text \xF0\x9F\x98\x80"}},
      {"lone first half", {0xD83D, 'x'}, {"text x"}},
      {"lone second half", {0xDE00, 'y'}, {"text y"}},
      {"whole", {0x1F600}, {"text \xF0\x9F\x98\x80"}},
      {"no character", {UNICODE_NOCHAR}, {}},
  };
  for (const Case& c : cases) {
    log.clear();
    for (WPARAM u : c.units) {
      // `WM_CHAR` carries one 16-bit unit, so values above 0xFFFF, and the `UNICODE_NOCHAR` probe,
      // go as `WM_UNICHAR`.
      const UINT msg = u > 0xFFFF || u == UNICODE_NOCHAR ? WM_UNICHAR : WM_CHAR;
      const LRESULT r = SendMessageW(child(), msg, u, 1);
      // Answering 1 to `WM_UNICHAR` with `UNICODE_NOCHAR` is how a Win32 window reports that it
      // accepts `WM_UNICHAR`.
      if (u == UNICODE_NOCHAR) {
        EXPECT_EQ(r, 1) << c.name;
      }
    }
    EXPECT_EQ(log, c.expected) << c.name;
  }
  // Typed, the stand-in sends such a character as one WM_UNICHAR.
  log.clear();
  SetFocus(child());
  win32::type_text(u"\U0001F600");
  pump();
  EXPECT_EQ(log, (Log{"text \xF0\x9F\x98\x80"}));
}

TEST_F(ViewInput, CaptureReachesTheHolderInPassZeroAwayFromIt) {
  // The frame that takes the capture is small; moves and the release away
  // from it, even outside the window, reach it first.
  recorder->set_size(wexa::Size(20, 20));
  recorder->_log_moves = true;
  // The press handler takes the view's capture, which the test then checks also holds the Win32
  // capture.
  recorder->_on_press = [this](ulix::Event&) { recorder->capture_mouse(); };
  win32::move_to(child(), 10, 10);
  win32::press(Button::kLeft);
  pump();
  EXPECT_EQ(GetCapture(), child());
  log.clear();
  win32::move_pointer(600, 400);  // beyond the 200 x 150 window
  win32::release(Button::kLeft);
  pump();
  EXPECT_EQ(log, (Log{"move 600,400 p0", "release b1 p0"}));
  EXPECT_EQ(GetCapture(), nullptr);
}

// Recapturing while already holding the capture first tells the holder it lost it. The holder then
// holds the capture anew, still inside the same key handler.
TEST_F(ViewInput, ARecaptureFirstTellsTheHolderItLostTheCapture) {
  recorder->_on_press = [this](ulix::Event&) { recorder->capture_mouse(); };
  win32::move_to(child(), 10, 10);
  win32::press(Button::kLeft);
  pump();
  // Taken again while held: the holder is told first, then holds it anew.
  recorder->_on_key = [this](ulix::Event&) {
    log.push_back("recapture");
    recorder->capture_mouse();
    // Checked within the handler, right after the recapture.
    log.push_back(views[0]->get_mouse_capture_holder() == recorder ? "held" : "not held");
  };
  key('E', true);
  EXPECT_EQ(log, (Log{"press b1 c1", "recapture", "capture lost", "held", "key+ L4+C51", "text e"}));
  EXPECT_EQ(GetCapture(), child());
}

// What a signal frame reports.
struct SignalLog {
  // Hooks the signal frame's press, release and click delegates to this log.
  explicit SignalLog(ulix::FrameSignal& s) {
    s._press = nuv::util::Delegate::bind<&SignalLog::press>(this);
    s._release = nuv::util::Delegate::bind<&SignalLog::release>(this);
    s._click = nuv::util::Delegate::bind<&SignalLog::click>(this);
  }
  void press(ulix::FrameSignal::Event&) { log.push_back("press"); }
  void release(ulix::FrameSignal::Event&) { log.push_back("release"); }
  void click(ulix::FrameSignal::Event&) { log.push_back("click"); }
  Log log;
};

// The signal frame at (10, 10), 40 x 20, takes the capture on a press at (20, 15). Stealing the
// Win32 capture logs "lost" and clears the view's holder, so the later release gives the signal's
// release but no click.
TEST_F(ViewInput, TheWin32CaptureTakenAwayEndsTheHoldWithoutClick) {
  ulix::AutoFramePtr<ulix::FrameSignal> signal(new ulix::FrameSignal);
  signal->set_origin(wexa::Point(10, 10));
  signal->set_size(wexa::Size(40, 20));
  views[0]->get_root().push_back(*signal);
  SignalLog signals(*signal);
  win32::move_to(child(), 20, 15);
  win32::press(Button::kLeft);
  pump();
  ASSERT_EQ(GetCapture(), child());
  ASSERT_EQ(views[0]->get_mouse_capture_holder(), signal.get());
  log.clear();
  win32test::steal_capture();
  pump();
  EXPECT_EQ(log, Log{"lost"});
  EXPECT_EQ(views[0]->get_mouse_capture_holder(), nullptr);
  win32::release(Button::kLeft);
  pump();
  EXPECT_EQ(signals.log, (Log{"press", "release"}));
}

TEST_F(ViewInput, GiveKeyboardFocusReleasesAtOnceAndGrantsThroughTheLoop) {
  // The key handler takes the keyboard, making the recorder the holder before
  // `give_keyboard_focus`.
  recorder->_on_key = [this](ulix::Event&) { recorder->capture_keyboard(); };
  key('G', true);
  ASSERT_EQ(views[0]->get_keyboard_focus_holder(), recorder);
  EXPECT_EQ(GetFocus(), child());
  log.clear();
  // Releases at once, logging "focus lost" with no holder. The grant is delivered only when the
  // loop runs during the pump.
  views[0]->give_keyboard_focus(*recorder);
  EXPECT_EQ(log, Log{"focus lost"});
  EXPECT_EQ(views[0]->get_keyboard_focus_holder(), nullptr);
  pump();
  EXPECT_EQ(log, (Log{"focus lost", "focus"}));
}

// A layout change made by a key handler adds one move at the unchanged pointer position, between
// the key and its text. With a button pressed, the only move is the one logged before the press;
// none follows it.
TEST_F(ViewInput, ALayoutChangeGivesOneSyntheticMoveAndNoneWhileAButtonIsHeld) {
  ulix::AutoFramePtr<ulix::Frame> other(new ulix::Frame("other"));
  views[0]->get_root().push_back(*other);
  win32::move_to(child(), 50, 40);
  pump();
  recorder->_log_moves = true;
  log.clear();
  recorder->_on_key = [&](ulix::Event&) {
    other->set_size(wexa::Size(5, 5));
    other->set_origin(wexa::Point(1, 1));
  };
  key('H', true);
  EXPECT_EQ(log, (Log{"key+ L7+C66", "move 50,40 p1", "text h"}));
  log.clear();
  recorder->_on_press = [&](ulix::Event&) { other->set_size(wexa::Size(6, 6)); };
  win32::press(Button::kLeft);
  pump();
  EXPECT_EQ(log, (Log{"move 50,40 p1", "press b1 c1"}));
  win32::release(Button::kLeft);
  pump();
}

// Leaving the window exits the frame under the pointer, and coming back enters it again.
TEST_F(ViewInput, ThePointerLeavingTheWindowExitsItsFrames) {
  recorder->_log_hover = true;
  win32::move_to(child(), 50, 40);
  pump();
  win32::move_pointer(600, 400);  // beyond the 200 x 150 window
  pump();
  win32::move_to(child(), 52, 40);
  pump();
  EXPECT_EQ(log, (Log{"enter", "exit", "enter"}));
}

}  // namespace
}  // namespace view_test
