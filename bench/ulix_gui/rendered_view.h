// A view of 500 x 350 on a shown top-level window, with the render thread
// started once for the process (it cannot start twice), the clocks the
// render benchmarks read, and their main, which stops the render thread
// before the process's static objects go.
#pragma once

#include <benchmark/benchmark.h>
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
  // Kept to the end of the process: the view stays registered with the
  // render thread until that has stopped.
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

// The benchmarks, then the render thread stopped. Every frame reaches
// process-wide singletons (the reliable timer, the run loop manager), which
// the exit deletes in the order their owners were made: a render thread
// still running then would use them while they go, or make them again.
inline int run_benchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A thread that never started is not stopped (nothing waits).
  nuv::ulix::VideoThread::use_instance().stop();
  return 0;
}

inline double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace ulix_bench
