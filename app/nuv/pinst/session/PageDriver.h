// Acts for the user on the installer's pages: between GUI passes it sends
// the input file's steps through the stand-in's input for a user
// (win32/user_input.h), or a sender of the caller's such as XTest events on
// a display, a batch at a time, each batch once the script waits for a click
// with its page on screen, and saves a picture of the window for each new
// page, and of a page whose progress bar has first moved: the install waits
// on the script thread at its first progress until that page is drawn and
// pictured. It hears the script's state from the Engine as its listener. GUI
// thread, but for on_progress_posted.
//
//   nuv::pinst::session::PageDriver driver(nuv::pinst::session::load_steps(path).steps, "build/installer-pages");
//   driver.set_picture_names({"welcome.png", "licence.png"});
//   driver.attach(engine);             // before the GUI loop runs
//   ...                                // the loop runs; the driver acts
//   driver.detach();                   // before the Engine goes
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "EngineListener.h"
#include "InputSteps.h"
#include "nuv/task/Observer.h"

struct HWND__;

namespace nuv::pinst::session {

class PageDriver : public nuv::pinst::EngineListener, public nuv::pinst::EngineAttendant {
 public:
  // A window's pixels, BGRX, rows top to bottom.
  struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
  };

  // `picture_folder` empty: no pictures.
  PageDriver(std::vector<InputStep> steps, std::string picture_folder);
  ~PageDriver() override;
  PageDriver(const PageDriver&) = delete;
  PageDriver& operator=(const PageDriver&) = delete;

  // Becomes the Engine's listener and joins the calling thread's GUI loop.
  void attach(nuv::pinst::Engine& engine) override;
  void detach() override;

  // The pictures' file names in page order; later pages are "page-<n>.png".
  void set_picture_names(std::vector<std::string> names) { _picture_names = std::move(names); }
  // Whether the render thread has put the last commit into the window and
  // the page stands still; until then a waiting page gets no input and no
  // picture. None: always.
  void set_presented_test(std::function<bool()> presented) { _presented = std::move(presented); }
  // Whether the render thread has drawn what was committed so far: a page
  // whose bar moves never stands still, and is pictured once drawn. None:
  // always.
  void set_drawn_test(std::function<bool()> drawn) { _drawn = std::move(drawn); }
  // The window the steps go to. None: the shown top-level window of this
  // thread titled as the Engine's current window.
  void set_window_finder(std::function<HWND__*()> finder) { _window_finder = std::move(finder); }
  // Where the pictures come from; false when it has none. None: the
  // window system's own copy of the window.
  void set_picture_source(std::function<bool(HWND__*, Shot&)> source) { _picture_source = std::move(source); }
  // Sends a step to the window in place of the stand-in's input for a
  // user; answers false to leave the step to that input.
  void set_sender(std::function<bool(const InputStep&, HWND__*)> sender) { _sender = std::move(sender); }
  // Told once, with the reason, when the driver stops early.
  void set_failure_handler(std::function<void(const std::string&)> handler) { _on_failure = std::move(handler); }
  // Told once, with the reason, when a page's picture cannot be taken or
  // written; the driver then goes on without pictures. None: logged only.
  void set_warning_handler(std::function<void(const std::string&)> handler) { _on_warning = std::move(handler); }
  // Whether a page that waits with no step left for it stops the driver
  // (nobody else is there to click): once every step has been sent, or
  // when a batch's input has left the script waiting where it waited (a
  // click that missed, a close); false: it waits for the user.
  void set_stop_when_exhausted(bool stop) { _stop_when_exhausted = stop; }

  // Every step has been sent.
  bool finished() const { return _next >= _steps.size() && (!_waiting || _exhausted); }
  // The pictures written, as paths, in order.
  const std::vector<std::string>& pictures() const { return _pictures; }
  // Why the driver stopped early (no window, no step for a waiting page); empty.
  const std::string& error() const { return _error; }

  // Sends one step to the window at once, as a batch sends it; its input is
  // queued for the window's thread (GUI thread; a "wait" step does nothing).
  static void send(const InputStep& step, HWND__* window);

  void on_synchronized(nuv::pinst::Engine& engine) override;
  void on_signal_armed(nuv::pinst::Engine& engine) override;
  void on_progress(nuv::pinst::Engine& engine, float fraction) override;
  // Script thread: the run's first progress waits until its page is
  // pictured (at most kHoldLimit), when pictures are taken.
  void on_progress_posted(nuv::pinst::Engine& engine, float fraction) override;

  // How long the install waits for its first progress to be pictured: a
  // page the render thread never draws costs the install that long, no more.
  static constexpr std::chrono::seconds kHoldLimit{60};

 private:
  int on_pass_end();
  HWND__* find_window() const;
  bool input_pending() const;
  void start_batch(HWND__* window);
  // A new page is on screen: counted, and pictured when pictures are taken.
  void save_picture(HWND__* window);
  // The page a batch last started on, by its picture's name less ".png".
  std::string page_name() const;
  // "line 4 of the input (click 1 1 left)": the last step sent.
  std::string last_step_text() const;
  // Headless: the script still waits where the last batch found it, and its
  // input is spent: true once the driver has stopped for it.
  bool stopped_on_stall();
  void fail(const std::string& why);
  void warn(const std::string& why);
  // Lets an install held at its first progress go on (any thread).
  void release_hold();
  // Asks for a GUI pass a moment from now (any thread).
  void want_pass();
  void run_waker();

  std::vector<InputStep> _steps;
  std::string _picture_folder;
  std::vector<std::string> _picture_names;
  std::function<bool()> _presented;
  std::function<bool()> _drawn;
  std::function<HWND__*()> _window_finder;
  std::function<bool(const InputStep&, HWND__*)> _sender;
  std::function<bool(HWND__*, Shot&)> _picture_source;
  std::function<void(const std::string&)> _on_failure;
  std::function<void(const std::string&)> _on_warning;
  bool _stop_when_exhausted = false;
  nuv::pinst::Engine* _engine = nullptr;
  nuv::task::Observer _observer{"pinst.session.PageDriver"};

  size_t _next = 0;        // the next step to send
  bool _waiting = true;    // for the script's next wait for a click
  bool _exhausted = false;  // every step sent; later pages only pictured
  // Waits for a click armed so far, and at the start of the current batch:
  // a batch ends when the script waits anew.
  int _armed_count = 0;
  int _armed_at_batch = 0;
  int _pages = 0;  // pages seen so far (pictured or not)
  size_t _last_sent = 0;  // 1 + the index of the last step sent; 0: none
  // Pass ends in a row at which the script waited, with no input pending,
  // where the last batch found it.
  int _stalled_passes = 0;
  bool _page_changed = false;  // a synchronisation since the last picture
  bool _progress_moved = false;  // on a changed page, not yet pictured
  std::vector<std::string> _pictures;
  // Pictures are taken: a folder was given and no picture has failed (read
  // on the script thread too).
  std::atomic<bool> _picturing{false};
  std::string _error;

  // The install's first progress: not yet sent, held on the script thread
  // until pictured, or past (pictured, given up or nothing to picture).
  enum class Hold { kNotYet, kHolding, kPast };
  std::mutex _hold_mutex;
  std::condition_variable _hold_cv;
  Hold _hold = Hold::kNotYet;

  std::thread _waker;
  std::mutex _waker_mutex;
  std::condition_variable _waker_cv;
  bool _wake_wanted = false;
  bool _waker_stop = false;
};

}  // namespace nuv::pinst::session
