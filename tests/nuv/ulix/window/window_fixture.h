// Top-level windows with views on the stand-in's desktop, the render thread
// running (the views' fixture), each view covered by a frame that records
// what reaches it. The GUI loop is pumped by hand, with the menu bar's
// pre-filter in front as the GUI loop has it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "../gui/view_fixture.h"
#include "nuv/task/Event.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/Observer.h"
#include "nuv/ulix/Window.h"
#include "nuv/ulix/win32/MenuBarImpl.h"
#include "nuv/ulix/win32/WindowImpl.h"
#include "win32_testing_desktop.h"
#include "win32_testing_ui.h"

namespace window_test {

namespace ulix = nuv::ulix;
namespace wexa = nuv::wexa;
using ulix::Window;
using view_test::Log;
using view_test::Recorder;

class WindowTest : public view_test::ViewTest {
 protected:
  struct Shown {
    std::unique_ptr<ulix::View> view;
    Recorder* recorder = nullptr;
    Log log;
  };

  void TearDown() override {
    while (!shown.empty()) drop_view(0);
    view_test::ViewTest::TearDown();  // and the window
  }

  // The window (the fixture's) with that client size, shown and in front,
  // and one view.
  void open(std::unique_ptr<Window> made, int width, int height) {
    window = std::move(made);
    window->set_size(wexa::Size(float(width), float(height)));
    ShowWindow(window->get_handle(), SW_SHOW);
    SetForegroundWindow(window->get_handle());
    add_view();
  }
  // One more view on the window, with its recorder.
  ulix::View& add_view() {
    auto entry = std::make_unique<Shown>();
    entry->view = std::make_unique<ulix::View>(*window);
    entry->recorder = new Recorder(*entry->view, entry->log);
    entry->view->get_root().push_back(*entry->recorder);
    shown.push_back(std::move(entry));
    pump();
    return *shown.back()->view;
  }
  void drop_view(size_t i) {
    Shown& entry = *shown[i];
    entry.recorder->remove_from_parents();
    delete entry.recorder;
    entry.view.reset();
    shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(i));
  }
  ulix::View& view(size_t i = 0) { return *shown[i]->view; }
  Log& log(size_t i = 0) { return shown[i]->log; }
  Recorder& recorder(size_t i = 0) { return *shown[i]->recorder; }
  HWND view_hwnd(size_t i = 0) { return view(i).get_impl().get_hwnd(); }

  RECT window_rect() {
    RECT rect{};
    GetWindowRect(window->get_handle(), &rect);
    return rect;
  }

  // Window messages one at a time, the menu bar's pre-filter first, each
  // followed by the loop's posted events.
  void pump() {
    loop.process();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!ulix::MenuBarImpl::use_instance().translate(msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      loop.process();
    }
  }

  // Runs `work` inside a processing pass of the GUI loop.
  void run_in_pass(std::function<void()> work) {
    struct Runner {
      std::function<void()> work;
      int run(nuv::task::Event&) {
        work();
        return 0;
      }
    } runner{std::move(work)};
    nuv::task::Observer observer("test.in_pass");
    observer.set_process_delegate(nuv::util::Delegate::bind<&Runner::run>(&runner));
    loop.add_observer(observer);
    observer.post(nuv::task::take_event("test.in_pass"));
    loop.process();
    loop.remove_observer(observer);
    loop.process();
  }

  std::vector<std::unique_ptr<Shown>> shown;
};

}  // namespace window_test
