#include "PageDriver.h"

#include <windows.h>

#include <cstring>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "Engine.h"
#include "WidgetWindow.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/util/Delegate.h"
#include "nuv/util/log_fmt.h"
#include "win32/png_file.h"
#include "win32/user_input.h"

namespace nuv::pinst::session {

namespace {

constexpr int kWheelNotch = 120;
constexpr std::chrono::milliseconds kWakeDelay{2};
// Pass ends in a row that a page must wait where the last batch found it,
// with no input pending, before the batch counts as having missed: the
// input's last events reach their widget within a pass or two.
constexpr int kStallPasses = 10;

win32::Button to_button(InputStep::Button b) {
  switch (b) {
    case InputStep::Button::kRight: return win32::Button::kRight;
    case InputStep::Button::kMiddle: return win32::Button::kMiddle;
    default: return win32::Button::kLeft;
  }
}

}  // namespace

PageDriver::PageDriver(std::vector<InputStep> steps, std::string picture_folder)
    : _steps(std::move(steps)), _picture_folder(std::move(picture_folder)), _picturing(!_picture_folder.empty()) {}

PageDriver::~PageDriver() { detach(); }

void PageDriver::attach(nuv::pinst::Engine& engine) {
  detach();
  _engine = &engine;
  {
    std::lock_guard<std::mutex> lock(_hold_mutex);
    _hold = Hold::kNotYet;
  }
  _waker_stop = false;
  _waker = std::thread([this] { run_waker(); });
  engine.set_listener(this);
  _observer.set_end_delegate(nuv::util::Delegate::bind<&PageDriver::on_pass_end>(this));
  nuv::task::RunLoopGui::use_instance().add_observer(_observer);
}

void PageDriver::detach() {
  if (!_engine) return;
  // An install held at its first progress goes on first: clearing the
  // listener waits for the script thread to leave it.
  release_hold();
  _engine->set_listener(nullptr);
  nuv::task::RunLoopGui::use_instance().remove_observer(_observer);
  _engine = nullptr;
  {
    std::lock_guard<std::mutex> lock(_waker_mutex);
    _waker_stop = true;
  }
  _waker_cv.notify_all();
  _waker.join();
}

void PageDriver::on_synchronized(nuv::pinst::Engine&) {
  // The next page comes before the moving one was pictured (the install
  // did not wait that long): it is pictured as the screen still shows it,
  // the new page's drawing not yet committed.
  if (_progress_moved) {
    _progress_moved = false;
    if (HWND window = find_window()) save_picture(window);
  }
  _page_changed = true;
}

// Heard inside a pass, whose end comes next.
void PageDriver::on_signal_armed(nuv::pinst::Engine&) { ++_armed_count; }

// A page that shows the install going on never waits for a click: it is
// pictured once its bar has first moved.
void PageDriver::on_progress(nuv::pinst::Engine&, float) {
  if (_page_changed) _progress_moved = true;
  // No page to picture: the install need not wait.
  else release_hold();
}

// Without the wait a short install would be over before the render thread
// had drawn its first progress, and the page would be pictured full.
void PageDriver::on_progress_posted(nuv::pinst::Engine&, float) {
  if (!_picturing.load()) return;
  {
    std::lock_guard<std::mutex> lock(_hold_mutex);
    if (_hold != Hold::kNotYet) return;
    _hold = Hold::kHolding;
  }
  // Logged, so that whoever times the install from the log can tell the
  // picture's wait from the install's own work.
  nuv::util::log_fmt(4, NUV_LOG_SRC, __LINE__, "Page driver: the install waits for its first progress's picture");
  bool pictured = true;
  {
    std::unique_lock<std::mutex> lock(_hold_mutex);
    pictured = _hold_cv.wait_for(lock, kHoldLimit, [this] { return _hold != Hold::kHolding; });
    _hold = Hold::kPast;
  }
  if (pictured) nuv::util::log_fmt(4, NUV_LOG_SRC, __LINE__, "Page driver: the install goes on");
  else nuv::util::log_fmt(2, NUV_LOG_SRC, __LINE__, "Page driver: the first progress was not pictured in time");
}

void PageDriver::release_hold() {
  {
    std::lock_guard<std::mutex> lock(_hold_mutex);
    _hold = Hold::kPast;
  }
  _hold_cv.notify_all();
}

// The loop's wake-up is a posted message, which the thread takes before any
// input: waking at once while a step's input waits would keep that input
// queued for ever. The wake therefore comes a moment later, from a thread
// of the driver's own, which leaves the loop free to take the input first.
void PageDriver::want_pass() {
  {
    std::lock_guard<std::mutex> lock(_waker_mutex);
    _wake_wanted = true;
  }
  _waker_cv.notify_all();
}

void PageDriver::run_waker() {
  std::unique_lock<std::mutex> lock(_waker_mutex);
  while (true) {
    _waker_cv.wait(lock, [this] { return _wake_wanted || _waker_stop; });
    if (_waker_stop) return;
    _wake_wanted = false;
    lock.unlock();
    std::this_thread::sleep_for(kWakeDelay);
    nuv::task::RunLoopGui::use_instance().signal();
    lock.lock();
  }
}

HWND PageDriver::find_window() const {
  if (_window_finder) return _window_finder();
  const nuv::pinst::WidgetWindow* current = _engine ? _engine->get_cur_window() : nullptr;
  if (!current) return nullptr;
  HWND window = nullptr;
  while ((window = FindWindowExA(nullptr, window, nullptr, current->get_title().c_str())) != nullptr)
    if (IsWindowVisible(window)) return window;
  return nullptr;
}

// Input of a step still queued: the next step waits for it, so that steps
// acting at once (the clipboard, a close request) keep the file's order.
bool PageDriver::input_pending() const {
  MSG msg;
  return PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) ||
         PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE);
}

int PageDriver::on_pass_end() {
  if (_progress_moved && _engine && _error.empty()) {
    if (_drawn && !_drawn()) {
      want_pass();
      return 0;
    }
    _progress_moved = false;
    _page_changed = false;
    if (HWND window = find_window()) save_picture(window);
    release_hold();
  }
  while (_engine && _error.empty()) {
    if (_waiting) {
      // A batch goes once the script waits anew, not on the wait the last
      // batch answered.
      if (_armed_count <= _armed_at_batch || !_engine->is_signal_armed()) {
        stopped_on_stall();
        return 0;
      }
      _stalled_passes = 0;
      if (_presented && !_presented()) {
        want_pass();
        return 0;
      }
      HWND window = find_window();
      if (!window) {
        fail("the script waits for a click but no window is shown");
        return 0;
      }
      start_batch(window);
      if (!_error.empty()) return 0;
    }
    if (_next >= _steps.size()) {
      // The user acts from here on; each new page is still pictured.
      if (!_stop_when_exhausted) {
        _waiting = _exhausted = true;
        return 0;
      }
      // The script waits anew and nothing is left to give it.
      if (_armed_count > _armed_at_batch && _engine->is_signal_armed()) {
        fail("the " + page_name() + " page waits for a click after " + last_step_text() +
             ", and the input has no step left for it");
      } else {
        stopped_on_stall();
      }
      return 0;
    }
    if (input_pending()) {
      want_pass();
      return 0;
    }
    const InputStep& step = _steps[_next++];
    // The script may already wait anew: the next batch can go in this pass.
    if (step.kind == InputStep::Kind::kWait) {
      _waiting = true;
      continue;
    }
    HWND window = find_window();
    if (!window) {
      fail("line " + std::to_string(step.line) + ": no window is shown to take the step");
      return 0;
    }
    if (!_sender || !_sender(step, window)) send(step, window);
    _last_sent = _next;
    want_pass();
    return 0;
  }
  return 0;
}

void PageDriver::start_batch(HWND window) {
  _waiting = false;
  _armed_at_batch = _armed_count;
  if (_page_changed) {
    _page_changed = false;
    save_picture(window);
  }
}

void PageDriver::send(const InputStep& step, HWND window) {
  using Kind = InputStep::Kind;
  switch (step.kind) {
    case Kind::kMove: win32::move_to(window, step.x, step.y); break;
    case Kind::kPress: win32::press(to_button(step.button)); break;
    case Kind::kRelease: win32::release(to_button(step.button)); break;
    case Kind::kClick: win32::click(window, step.x, step.y, to_button(step.button)); break;
    case Kind::kDrag:
      win32::move_to(window, step.x, step.y);
      win32::press(win32::Button::kLeft);
      win32::move_to(window, step.x2, step.y2);
      win32::release(win32::Button::kLeft);
      break;
    case Kind::kWheel: win32::turn_wheel(step.notches * kWheelNotch); break;
    case Kind::kKey: {
      // Keys go where the window system sends them: to the window that has
      // the keyboard focus, when it is this one or lies inside it.
      HWND target = window;
      const HWND focus = GetFocus();
      for (HWND w = focus; w; w = GetParent(w)) {
        if (w == window) {
          target = focus;
          break;
        }
      }
      for (unsigned vk : step.keys) win32::inject_key(target, vk, true);
      for (auto it = step.keys.rbegin(); it != step.keys.rend(); ++it) win32::inject_key(target, *it, false);
      break;
    }
    case Kind::kType: win32::type_text(step.text); break;
    case Kind::kClipboard: {
      std::vector<uint8_t> bytes((step.text.size() + 1) * sizeof(char16_t), 0);
      std::memcpy(bytes.data(), step.text.data(), step.text.size() * sizeof(char16_t));
      win32::set_clipboard_bytes(CF_UNICODETEXT, bytes);
      break;
    }
    case Kind::kClose: win32::close_window(window); break;
    case Kind::kWait: break;
  }
}

bool PageDriver::stopped_on_stall() {
  const bool stalled = _stop_when_exhausted && _engine && _armed_at_batch > 0 && _armed_count == _armed_at_batch &&
                       _engine->is_signal_armed() && !input_pending();
  if (!stalled) {
    _stalled_passes = 0;
    return false;
  }
  if (++_stalled_passes < kStallPasses) {
    want_pass();
    return false;
  }
  fail("the " + page_name() + " page still waits for a click after " + last_step_text() +
       ", and the input has no step left for it");
  return true;
}

std::string PageDriver::last_step_text() const {
  if (_last_sent == 0) return "no step of the input";
  const InputStep& step = _steps[_last_sent - 1];
  return "line " + std::to_string(step.line) + " of the input (" + describe(step) + ")";
}

std::string PageDriver::page_name() const {
  const size_t index = _pages > 0 ? static_cast<size_t>(_pages - 1) : 0;
  std::string name = index < _picture_names.size() ? _picture_names[index] : "page-" + std::to_string(index + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
  return name;
}

void PageDriver::save_picture(HWND window) {
  const size_t index = static_cast<size_t>(_pages++);
  if (!_picturing.load()) return;
  const std::string name =
      index < _picture_names.size() ? _picture_names[index] : "page-" + std::to_string(index + 1) + ".png";
  std::error_code ec;
  std::filesystem::create_directories(_picture_folder, ec);
  win32::Image picture;
  Shot shot;
  if (_picture_source) {
    if (!_picture_source(window, shot)) {
      warn("the " + page_name() + " page's picture could not be taken");
      return;
    }
  } else {
    win32::Image shown = win32::window_pixels(window);
    shot.width = shown.width;
    shot.height = shown.height;
    shot.pixels = std::move(shown.pixels);
  }
  picture.width = shot.width;
  picture.height = shot.height;
  picture.pixels = std::move(shot.pixels);
  const std::string path = (std::filesystem::path(_picture_folder) / name).string();
  std::string why;
  if (!win32::write_png(path, picture, &why)) {
    warn("the " + page_name() + " page's picture was not written: " + why);
    return;
  }
  _pictures.push_back(path);
}

// Pictures only show the pages: one that fails ends the pictures, and
// nothing else of the run.
void PageDriver::warn(const std::string& why) {
  _picturing.store(false);
  nuv::util::log_fmt(3, NUV_LOG_SRC, __LINE__, "Page driver: %1%; no more pictures", why.c_str());
  release_hold();
  if (_on_warning) _on_warning(why);
}

void PageDriver::fail(const std::string& why) {
  _error = why;
  nuv::util::log_fmt(2, NUV_LOG_SRC, __LINE__, "Page driver stopped: %1%", why.c_str());
  release_hold();
  if (_on_failure) _on_failure(why);
}

}  // namespace nuv::pinst::session
