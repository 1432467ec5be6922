#include "Application.h"

#include <atomic>

#include "Engine.h"
#include "V8Wrapper.h"
#include "nuv/sys/ResourceLoader.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/task/RunLoopManager.h"
#include "nuv/ulix/Application.h"
#include "nuv/ulix/FrameBin.h"
#include "nuv/ulix/VideoThread.h"
#include "nuv/wexa/WidgetLayoutManager.h"

namespace nuv::pinst {

namespace {

std::atomic<GuiFramework*> g_framework{nullptr};
std::atomic<EngineAttendant*> g_attendant{nullptr};

GuiFramework& framework() {
  static GuiFramework built_in;
  GuiFramework* set = g_framework.load();
  return set ? *set : built_in;
}

}  // namespace

void GuiFramework::start_render_thread() { ulix::VideoThread::use_instance().start(); }

void GuiFramework::stop_render_thread() { ulix::VideoThread::use_instance().stop(); }

void GuiFramework::run_loop() { ulix::Application::use_instance().run(); }

void GuiFramework::stop_loop() { ulix::Application::use_instance().stop(); }

Application::Application() {
  _quit_observer.set_process_delegate(util::Delegate::bind<&Application::on_quit>(this));
  // Made before the application, so that they go after it at exit: an
  // Engine left by a run that ended in an exception goes with the
  // application, its script thread joined, while these are still there.
  task::RunLoopGui::use_instance();
  task::RunLoopManager::use_instance();
  task::EventProvider::use_instance();
  V8Wrapper::use_instance();
  sys::ResourceLoader::use_instance();
  ulix::FrameBin::use_instance();
}

Application::~Application() { delete _engine_ptr; }

void Application::set_gui_framework(GuiFramework* framework) { g_framework.store(framework); }

void Application::set_engine_attendant(EngineAttendant* attendant) { g_attendant.store(attendant); }

int Application::run() {
  GuiFramework& gui = framework();
  task::RunLoopGui& loop = task::RunLoopGui::use_instance();
  // Attached before the script can run, so a script that ends at once still
  // finds someone to stop the loop.
  loop.add_observer(_quit_observer);
  // Widget layouts run at the end of each GUI pass, before the drawing
  // views commit it.
  wexa::WidgetLayoutManager& layout = wexa::WidgetLayoutManager::use_instance();
  layout.start();

  gui.start_render_thread();
  delete _engine_ptr;
  _engine_ptr = nullptr;
  _engine_ptr = new Engine;
  EngineAttendant* attendant = g_attendant.load();
  if (attendant) attendant->attach(*_engine_ptr);
  if (_engine_ptr->launch() == 0) {
    gui.run_loop();
    _engine_ptr->detach_observer();
  }
  if (attendant) attendant->detach();
  int exit_code = _engine_ptr->get_exit_code();
  if (attendant && exit_code == 0) exit_code = attendant->get_exit_code();
  delete _engine_ptr;
  _engine_ptr = nullptr;
  gui.stop_render_thread();

  layout.stop();
  loop.remove_observer(_quit_observer);
  return exit_code;
}

bool Application::request_quit() {
  // Posted, never waited for: the script thread must be able to end while
  // the GUI thread is already taking the Engine down.
  _quit_observer.post(task::take_event("nuv::pinst::Application::request_quit"));
  return true;
}

int Application::on_quit(task::Event&) {
  framework().stop_loop();
  return 0;
}

}  // namespace nuv::pinst
