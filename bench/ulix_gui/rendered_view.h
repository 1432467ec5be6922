// A view of 500 x 350 on a shown top-level window, with the render thread
// started once for the process (it cannot start twice), and the clocks the
// render benchmarks read.
#pragma once

#include <windows.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "nuv/task/RunLoopGui.h"
#include "nuv/task/RunLoopManager.h"
#include "nuv/ulix/VideoThread.h"
#include "nuv/ulix/View.h"
#include "nuv/ulix/Window.h"
#include "nuv/ulix/win32/ViewImpl.h"

namespace ulix_bench {

class RenderedView {
 public:
  // Kept to the end: the render thread stops at exit with the view in it.
  static RenderedView& use() {
    static RenderedView* rendered = new RenderedView;
    return *rendered;
  }
  nuv::ulix::View& view() { return *_view; }
  HWND child() const { return _view->get_impl().get_hwnd(); }

 private:
  RenderedView() {
    nuv::task::RunLoopManager::use_instance().register_run_loop(&nuv::task::RunLoopGui::use_instance());
    nuv::ulix::VideoThread::use_instance().start();
    _window = nuv::ulix::Window::create();
    _window->set_size(nuv::wexa::Size(500, 350));
    ShowWindow(_window->get_handle(), SW_SHOW);
    _view = std::make_unique<nuv::ulix::View>(*_window);
  }
  std::unique_ptr<nuv::ulix::Window> _window;
  std::unique_ptr<nuv::ulix::View> _view;
};

inline double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace ulix_bench
