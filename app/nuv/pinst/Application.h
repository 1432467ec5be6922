// The installer's application: on the main (GUI) thread it starts the render
// thread and the Engine's script thread, runs the GUI run loop until the
// script asks to quit, and takes both down again in reverse order.
//
// The render thread and the GUI framework's loop join through GuiFramework;
// tests put one of their own in its place.
//
//   nuv::pinst::Application::use_instance().run();   // main thread
//   // script thread, when the entry script has returned:
//   nuv::pinst::Application::use_instance().request_quit();
#pragma once

#include "nuv/task/Observer.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::task {
class Event;
}

namespace nuv::pinst {

class Engine;

// Where the render thread and the framework's application loop join.
class GuiFramework {
 public:
  virtual ~GuiFramework() = default;
  // nuv::ulix::VideoThread::start: returns once the render thread runs.
  virtual void start_render_thread();
  // nuv::ulix::VideoThread::stop: returns once it has ended.
  virtual void stop_render_thread();
  // nuv::ulix::Application::run: the GUI run loop until stopped.
  virtual void run_loop();
  // nuv::ulix::Application::stop, called on the GUI thread.
  virtual void stop_loop();
};

// Acts beside the Engine while the GUI loop runs (a driver acting for the
// user): attached once the Engine exists, before the loop handles any of its
// requests; detached after the loop, before the Engine goes. GUI thread.
class EngineAttendant {
 public:
  virtual ~EngineAttendant() = default;
  virtual void attach(Engine& engine) = 0;
  virtual void detach() = 0;
  // 1 when it could not act as it should have (the run is then a failed
  // one); else 0.
  virtual int get_exit_code() const { return 0; }
};

class Application : public util::SingletonBase<Application> {
 public:
  ~Application() override;

  // Runs the whole program on the calling (main) thread; answers the exit
  // code the Engine's script left (Engine::get_exit_code).
  int run();
  // Any thread: asks the GUI run loop to stop at its next pass; true.
  bool request_quit();

  // Not owned; null restores the built-in one. Set before `run`.
  static void set_gui_framework(GuiFramework* framework);
  // Not owned; null: none. Set before `run`.
  static void set_engine_attendant(EngineAttendant* attendant);
  // The Engine while `run` holds one (GUI thread).
  Engine* get_engine() const { return _engine_ptr; }

 private:
  friend class util::SingletonBase<Application>;
  Application();
  int on_quit(task::Event& event);

  Engine* _engine_ptr = nullptr;
  task::Observer _quit_observer{"nuv.pinst.Application"};
};

}  // namespace nuv::pinst
