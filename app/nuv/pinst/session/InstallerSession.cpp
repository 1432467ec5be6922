#include "InstallerSession.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Engine.h"
#include "PageDriver.h"
#include "WidgetWindow.h"
#include "XTestInput.h"
#include "nuv/dravo/Animator.h"
#include "nuv/ulix/VideoThread.h"
#include "win32/chosen_folder.h"
#include "win32/user_input.h"
#include "win32/user_paths.h"

namespace nuv::pinst::session {

namespace {

// How many frames a page must show the same pixels to stand still, and for
// how many a page that keeps changing is looked at before it is taken (some
// 3 s at 60 frames a second).
constexpr std::uint64_t kStillFrames = 12;
constexpr std::uint64_t kUnsteadyFrames = 180;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

InstallerSession::InstallerSession() = default;

InstallerSession::~InstallerSession() { detach(); }

bool InstallerSession::display_reachable() {
  const std::string headless = env("VELBRIN_HEADLESS");
  if (!headless.empty() && headless != "0") return false;
  if (env("DISPLAY").empty()) return false;
  XTestInput probe;
  return probe.open();
}

void InstallerSession::attach(nuv::pinst::Engine& engine) {
  detach();
  _failed = false;
  _on_display = display_reachable();

  std::vector<InputStep> steps;
  const std::string input = env("VELBRIN_INSTALLER_INPUT");
  if (!input.empty()) {
    StepList list = load_steps(input);
    if (!list.error.empty()) {
      fail(list.error);
      return;
    }
    steps = std::move(list.steps);
  } else if (!_on_display) {
    std::vector<char> text;
    if (nuv::pinst::Engine::load_url(text, "rsrc://accept.txt") != 0) {
      fail("the program carries no accept input");
      return;
    }
    StepList list = parse_steps(std::string_view(text.data(), text.size()), "accept.txt");
    if (!list.error.empty()) {
      fail(list.error);
      return;
    }
    steps = std::move(list.steps);
  }
  // Pictures only when asked for: a default folder may not be writable for
  // whoever runs the program.
  _driver = std::make_unique<PageDriver>(std::move(steps), env("VELBRIN_INSTALLER_PAGES"));
  _driver->set_picture_names({"welcome.png", "licence.png", "folder.png", "install.png", "end.png"});
  _driver->set_window_finder([this] { return window(); });
  _driver->set_presented_test([this] { return still(window()); });
  _driver->set_drawn_test(&InstallerSession::drawn);
  _driver->set_failure_handler([this](const std::string& why) { fail(why); });
  _driver->set_warning_handler([](const std::string& why) {
    std::fprintf(stderr, "installer: warning: %s\n", why.c_str());
    std::fflush(stderr);
  });
  if (_on_display) {
    _xtest = std::make_unique<XTestInput>();
    if (!_xtest->open()) _xtest.reset();
    _driver->set_sender([this](const InputStep& step, HWND window) {
      const unsigned long x_window = win32::x11_window_of(window);
      return _xtest && x_window != 0 && _xtest->send(step, x_window);
    });
    // The pictures are what the display shows.
    _driver->set_picture_source([this](HWND window, PageDriver::Shot& shot) { return shoot(window, shot); });
  } else {
    // Nobody else can click: a page left waiting ends the run. A box, with
    // no display to show it, is the terminal's.
    _driver->set_stop_when_exhausted(true);
  }
  _engine = &engine;
  engine.set_user_paths({&win32::path_for_user, &win32::path_from_user, &win32::choose_folder});
  _driver->attach(engine);
}

void InstallerSession::detach() {
  if (!_driver) return;
  _driver->detach();
  if (_engine) _engine->set_user_paths({});
  _driver.reset();
  _xtest.reset();
  _engine = nullptr;
}

HWND InstallerSession::window() const {
  const nuv::pinst::WidgetWindow* current = _engine ? _engine->get_cur_window() : nullptr;
  HWND handle = current && current->get_window() ? current->get_window()->get_handle() : nullptr;
  return handle && IsWindowVisible(handle) ? handle : nullptr;
}

void InstallerSession::fail(const std::string& why) {
  std::fprintf(stderr, "installer: %s\n", why.c_str());
  std::fflush(stderr);
  _failed = true;
  // On a display the user can still act; headless the run cannot go on.
  if (!_on_display) nuv::pinst::Application::use_instance().request_quit();
}

bool InstallerSession::drawn() {
  // A repaint still queued asks for more drawing.
  MSG msg;
  if (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) return false;
  return nuv::ulix::VideoThread::use_instance().is_all_presented();
}

bool InstallerSession::shoot(HWND window, PageDriver::Shot& shot) {
  const unsigned long x_window = win32::x11_window_of(window);
  if (_xtest && x_window != 0) return _xtest->grab(x_window, shot.width, shot.height, shot.pixels);
  win32::Image shown = win32::window_pixels(window);
  shot.width = shown.width;
  shot.height = shown.height;
  shot.pixels = std::move(shown.pixels);
  return true;
}

bool InstallerSession::still(HWND window) {
  // Counted in frames drawn, not in time: a render thread kept from running
  // by a busy machine draws nothing, and a fade it has not drawn would look
  // still for any number of periods.
  const std::uint64_t frames = nuv::ulix::VideoThread::use_instance().get_nbr_frames();
  if (!_looking) {
    _looking = true;
    _first_looked_frame = frames;
  }
  // A page that keeps changing (a blinking caret) is taken as it is in the end.
  const bool give_up = frames - _first_looked_frame > kUnsteadyFrames;
  if (!window || !drawn()) return give_up && done_looking();
  PageDriver::Shot shot;
  shoot(window, shot);
  // Unchanged pixels alone do not tell a settled page: an eased fade that
  // starts from a faint glow keeps the same pixels for many frames before it
  // moves. The animator knows whether a transition is still under way; loops
  // (a pulsing bar) never settle and are left to the frame bound.
  const bool settling = nuv::dravo::Animator::use_instance().get_nbr_ending() > 0;
  if (_last_pixels.empty() || shot.pixels != _last_pixels || settling) {
    _last_pixels = std::move(shot.pixels);
    _same_since_frame = frames;
    return give_up && done_looking();
  }
  // Settled and unchanged over a few frames, so that the display shows it too.
  if (frames - _same_since_frame < kStillFrames && !give_up) return false;
  return done_looking();
}

bool InstallerSession::done_looking() {
  _last_pixels.clear();
  _looking = false;
  return true;
}

}  // namespace nuv::pinst::session
