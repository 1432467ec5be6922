// What a driver acting for the user hears from the Engine, on the GUI
// thread: a synchronisation has been applied (the page's widgets are shown
// or gone), the script waits for a click, and the install has moved the
// progress bar; and on the script thread, that the install has just sent
// a progress. The Engine has at most one listener; the installer itself
// sets none.
//
//   class Driver : public nuv::pinst::EngineListener { ... };
//   engine.set_listener(&driver);      // GUI thread
//   ...
//   engine.set_listener(nullptr);
#pragma once

namespace nuv::pinst {

class Engine;

class EngineListener {
 public:
  virtual ~EngineListener() = default;

  // The pending shows and deletes have been applied; the script's
  // synchronize returns next.
  virtual void on_synchronized(Engine& engine) = 0;
  // A wait_signal request is armed: the next click reaches the script.
  virtual void on_signal_armed(Engine& engine) = 0;
  // The install's progress has reached the progress bar (0 to 1).
  virtual void on_progress(Engine& engine, float fraction) {
    (void)engine;
    (void)fraction;
  }
  // Script thread: the install has sent this progress to the GUI thread and
  // goes on once this returns, so a driver may hold it here until the page
  // shows the progress. The Engine's set_listener waits for this to return.
  virtual void on_progress_posted(Engine& engine, float fraction) {
    (void)engine;
    (void)fraction;
  }
};

}  // namespace nuv::pinst
