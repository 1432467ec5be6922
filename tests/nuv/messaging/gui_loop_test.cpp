// The GUI run loop on the test's main thread: wake-ups by the registered
// message, one pass per request, the accelerator pre-filter, lost wake-ups,
// stopping from a handler, the hidden window and its failures.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "fresh_process.h"
#include "hang_limit.h"
#include "log_capture.h"
#include "nuv/sys/ThreadMgr.h"
#include "nuv/sys/TimerReliable.h"
#include "nuv/task/AcceleratorInterface.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/Observer.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/task/RunLoopManager.h"
#include "nuv/task/Timer.h"
#include "nuv/task/win32/RunLoopGuiImpl.h"
#include "win32_testing.h"
#include "win32_testing_user.h"

namespace {

using messaging_test::LogCapture;
using nuv::task::Event;
using nuv::task::Observer;
using nuv::task::RunLoopGui;
using nuv::task::RunLoopManager;
using nuv::task::take_event;
using nuv::util::Delegate;

double now() { return nuv::sys::TimerReliable::use_instance().get(); }

// Ends a pump that a failing test would leave running, after a hang.
class Watchdog {
 public:
  Watchdog() : _target(GetCurrentThreadId()) {
    _thread = std::thread([this, end = testsupport::hang_deadline()] {
      std::unique_lock<std::mutex> lock(_mutex);
      if (!_cv.wait_until(lock, end, [this] { return _done; })) {
        ADD_FAILURE() << "the GUI loop did not end in time";
        PostThreadMessageW(_target, WM_QUIT, 0, 0);
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(_mutex);
      _done = true;
    }
    _cv.notify_all();
    _thread.join();
  }

 private:
  DWORD _target;
  std::mutex _mutex;
  std::condition_variable _cv;
  bool _done = false;
  std::thread _thread;
};

// The GUI loop, registered for this (the main) thread.
struct GuiLoop {
  RunLoopGui& loop = RunLoopGui::use_instance();
  GuiLoop() { RunLoopManager::use_instance().register_run_loop(&loop); }
  ~GuiLoop() {
    RunLoopManager::use_instance().unregister_run_loop(&loop);
    loop.shutdown();
  }
  bool run() {
    Watchdog watchdog;
    return loop.run();
  }
};

// Counts passes and events; stops the loop at a given event.
struct Counter {
  Observer observer{"test.Counter"};
  RunLoopGui* loop = nullptr;
  int passes = 0;
  std::vector<int> values;
  std::vector<int> pass_of_value;
  int stop_at = -1;
  std::vector<double> times;

  Counter() {
    observer.set_begin_delegate(Delegate::bind<&Counter::begin>(this));
    observer.set_process_delegate(Delegate::bind<&Counter::process>(this));
  }
  void begin() { ++passes; }
  void process(Event& event) {
    int value = event.pop<int>();
    values.push_back(value);
    pass_of_value.push_back(passes);
    times.push_back(now());
    if (value == stop_at) loop->stop();
  }
  void post(int value) {
    Event& event = take_event("Counter::post");
    event.push(value);
    observer.post(event);
  }
};

TEST(GuiLoop, TheHiddenWindowReceivesTheRegisteredMessage) {
  GuiLoop gui;
  nuv::task::RunLoopGuiImpl& impl = gui.loop.get_impl();
  EXPECT_EQ(impl.get_msg_id(), RegisterWindowMessageW(u"nuv.task.RunLoopGuiImpl"));
  EXPECT_GE(impl.get_msg_id(), 0xC000u);
  ASSERT_TRUE(IsWindow(impl.get_hwnd()));
  EXPECT_EQ(GetWindowLongPtrW(impl.get_hwnd(), GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&impl));
  EXPECT_TRUE(win32test::has_message_queue(GetCurrentThreadId()));
  // The class exists already: a second registration fails with 1410.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"drunk_cat_urinating_on_my_pillow";
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
}

TEST(GuiLoop, TenPostsFromAnotherThreadCostOneWakeUpAndOnePass) {
  GuiLoop gui;
  Counter counter;
  counter.loop = &gui.loop;
  counter.stop_at = 9;
  gui.loop.add_observer(counter.observer);
  std::thread poster([&] {
    for (int i = 0; i < 10; ++i) counter.post(i);
  });
  poster.join();
  EXPECT_EQ(win32test::posted_message_count(GetCurrentThreadId()), 1u);
  EXPECT_EQ(gui.loop.get_impl().get_nbr_signals(), 1);
  EXPECT_FALSE(gui.run());  // the loop gives up its owner thread when the pump ends
  EXPECT_EQ(counter.values, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(counter.pass_of_value, std::vector<int>(10, 1));
  EXPECT_EQ(gui.loop.get_owner_thread_id(), 0u);
  gui.loop.remove_observer(counter.observer);
}

TEST(GuiLoop, OnePassPerWakeUpRequest) {
  GuiLoop gui;
  Counter counter;
  counter.loop = &gui.loop;
  gui.loop.add_observer(counter.observer);
  gui.loop.signal();
  gui.loop.signal();
  gui.loop.signal();
  counter.stop_at = 1;
  counter.post(1);  // pending was 0: a fourth request
  EXPECT_FALSE(gui.run());
  // The stop posted by the handler is a fifth request (handled in the first
  // pass already, whose queue it joined); the quit message comes after the
  // five wake-up messages.
  EXPECT_EQ(counter.passes, 5);
  EXPECT_EQ(counter.pass_of_value, std::vector<int>{1});
  gui.loop.remove_observer(counter.observer);
}

TEST(GuiLoop, AStopFromAHandlerEndsThePumpAfterThePass) {
  GuiLoop gui;
  std::vector<std::string> journal;
  struct Hooks {
    std::vector<std::string>* journal;
    void detached() { journal->push_back("detached"); }
    void end() { journal->push_back("end"); }
  } hooks{&journal};
  Counter counter;
  counter.loop = &gui.loop;
  counter.stop_at = 1;
  counter.observer.set_detached_delegate(Delegate::bind<&Hooks::detached>(&hooks));
  counter.observer.set_end_delegate(Delegate::bind<&Hooks::end>(&hooks));
  gui.loop.add_observer(counter.observer);
  counter.post(1);
  counter.post(2);  // in the same pass, after the stop
  EXPECT_FALSE(gui.run());
  EXPECT_EQ(counter.values, (std::vector<int>{1, 2}));
  EXPECT_EQ(journal, (std::vector<std::string>{"detached", "end"}));
  EXPECT_EQ(counter.passes, 1);
  gui.loop.remove_observer(counter.observer);
}

TEST(GuiLoop, AForeignStopWaitsForThePumpToEnd) {
  GuiLoop gui;
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gui.loop.stop();
    stopped = true;
  });
  EXPECT_FALSE(gui.run());
  stopper.join();
  EXPECT_TRUE(stopped.load());
}

TEST(GuiLoop, ALostWakeUpIsServedByTheTimeOut) {
  LogCapture log;
  GuiLoop gui;
  Counter counter;
  counter.loop = &gui.loop;
  counter.stop_at = 7;
  gui.loop.add_observer(counter.observer);
  // The pump runs (and idles) before the post whose wake-up message is lost.
  // Nothing else wakes it: only its own time-out serves the event, and a
  // loop left waiting is ended by the watchdog, failing the test.
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    win32test::inject_failure("PostMessage", ERROR_NOT_ENOUGH_QUOTA);
    counter.post(7);
  });
  EXPECT_FALSE(gui.run());
  poster.join();
  ASSERT_EQ(counter.values, std::vector<int>{7});
  auto messages = log.messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], "signal(): PostMessageW() failed. Returned Windows error code 0x00000718.");
  EXPECT_EQ(log.entries()[0].level, 2);
  gui.loop.remove_observer(counter.observer);
}

// A pre-filter that consumes the key 'A' and notes every message it sees.
struct AcceleratorA : nuv::task::AcceleratorInterface {
  std::vector<UINT> seen;
  bool translate(MSG& msg) override {
    seen.push_back(msg.message);
    return msg.message == WM_KEYDOWN && msg.wParam == 'A';
  }
};

std::vector<std::pair<UINT, WPARAM>>* g_window_saw = nullptr;
bool g_timer_flag_seen = false;

LRESULT CALLBACK test_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message >= WM_KEYFIRST && message <= WM_USER + 100 && g_window_saw) g_window_saw->push_back({message, wparam});
  if (message == WM_TIMER)
    g_timer_flag_seen = RunLoopGui::use_instance().get_impl().is_dispatching_timer();
  if (message == WM_USER + 2) RunLoopGui::use_instance().stop();  // from the owner, outside a pass
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

TEST(GuiLoop, TheAcceleratorPreFilterSeesEveryMessageFirst) {
  GuiLoop gui;
  std::vector<std::pair<UINT, WPARAM>> saw;
  g_window_saw = &saw;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = test_window_proc;
  wc.lpszClassName = u"test.accelerated";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND hwnd = CreateWindowExW(0, u"test.accelerated", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  AcceleratorA accelerator;
  gui.loop.get_impl().set_accelerator(&accelerator);

  PostMessageW(hwnd, WM_KEYDOWN, 'A', 0);
  PostMessageW(hwnd, WM_KEYDOWN, 'B', 0);
  PostMessageW(hwnd, WM_TIMER, 1, 0);
  PostMessageW(hwnd, WM_USER + 1, 0, 0);
  PostMessageW(hwnd, WM_USER + 2, 0, 0);
  EXPECT_FALSE(gui.run());

  // 'A' was consumed: neither dispatched nor turned into a character.
  std::vector<std::pair<UINT, WPARAM>> expected{
      {WM_KEYDOWN, 'B'}, {WM_TIMER, 1}, {WM_USER + 1, 0}, {WM_USER + 2, 0}, {WM_CHAR, 'b'}};
  EXPECT_EQ(saw, expected);
  EXPECT_TRUE(g_timer_flag_seen);
  EXPECT_FALSE(gui.loop.get_impl().is_dispatching_timer());
  ASSERT_GE(accelerator.seen.size(), 6u);
  EXPECT_EQ(accelerator.seen[0], static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(accelerator.seen.back(), static_cast<UINT>(WM_QUIT));  // the quit message too

  gui.loop.get_impl().clear_accelerator();
  g_window_saw = nullptr;
  DestroyWindow(hwnd);
}

TEST(GuiLoop, MessageHandlersOutsideAPassGetBeginAndEnd) {
  GuiLoop gui;
  Counter counter;
  gui.loop.add_observer(counter.observer);
  EXPECT_TRUE(gui.loop.enter_msg_handler());
  EXPECT_TRUE(gui.loop.is_processing());
  EXPECT_TRUE(gui.loop.is_in_msg_handler());
  EXPECT_FALSE(gui.loop.enter_msg_handler());  // no nested passes
  gui.loop.leave_msg_handler();
  EXPECT_FALSE(gui.loop.is_processing());
  EXPECT_FALSE(gui.loop.is_in_msg_handler());
  EXPECT_EQ(counter.passes, 1);
  gui.loop.remove_observer(counter.observer);
}

TEST(GuiLoop, AOneShotTimerFiresOnTheGuiThread) {
  GuiLoop gui;
  struct Fired {
    RunLoopGui* loop;
    int times = 0;
    unsigned thread = 0;
    double at = 0;
    void fire() {
      ++times;
      thread = nuv::sys::ThreadMgr::get_current_thread_id();
      at = now();
      loop->stop();
    }
  } fired{&gui.loop};
  nuv::task::Timer timer("test.gui_timer");
  timer.set_one_shot(0.1);
  timer.set_delegate(Delegate::bind<&Fired::fire>(&fired));
  double start = now();
  gui.loop.add_timer(timer);
  // Ended by the timer's stop; a timer that never fires leaves the loop to
  // the watchdog, at the hang margin.
  EXPECT_FALSE(gui.run());
  ASSERT_EQ(fired.times, 1);
  EXPECT_EQ(fired.thread, nuv::sys::ThreadMgr::get_current_thread_id());
  // Never before it was due; late only as the machine is busy.
  EXPECT_GE(fired.at - start, 0.099);
  gui.loop.remove_timer(timer);
}

// Only the first use of the process-wide GUI loop makes it, so only a
// process that has not used it yet can show how a failed making is
// reported: a child forked before the other tests ran, whose loop dies with
// it.
void check_window_failures() {
  LogCapture log;
  win32test::inject_failure("RegisterClass", ERROR_ACCESS_DENIED);
  win32test::inject_failure("CreateWindowEx", ERROR_NOT_ENOUGH_MEMORY);
  try {
    RunLoopGui::use_instance();
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "nuv::task::RunLoopGuiImpl::RunLoopGuiImpl(): Window opening failed.");
  }
  EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                "ctor(): Cannot register the window class. Returned Windows error code 0x00000005.",
                                "open_window(): Window creation failed.", "ctor(): Window opening failed."}));
  log.clear();
  win32test::inject_failure("SetWindowLongPtr", ERROR_INVALID_INDEX);
  EXPECT_THROW(RunLoopGui::use_instance(), std::runtime_error);
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"open_window(): Cannot set the pointer. Returned Windows error code 0x00000585.",
                                      "ctor(): Window opening failed."}));
  EXPECT_EQ(win32test::window_count(), 0u);
  // The next use succeeds; the class registered before is accepted silently.
  log.clear();
  RunLoopGui& gui = RunLoopGui::use_instance();
  EXPECT_TRUE(IsWindow(gui.get_impl().get_hwnd()));
  EXPECT_TRUE(log.messages().empty());
}

TEST(GuiLoopDeathTest, WindowFailuresAreLoggedAndReported) {
  EXPECT_EXIT(testsupport::run_checks_and_exit(&check_window_failures), testing::ExitedWithCode(0), "");
}

}  // namespace
