// The GUI (main) thread's run loop, a process-wide singleton, joined to the
// Win32 message pump of that thread (RunLoopGuiImpl): the pump waits up to
// 50 ms for input, runs one processing pass per wake-up request, and
// dispatches window messages between passes, never during one. Posts from
// other threads wake it with a registered window message sent to a hidden
// message-only window; a lost wake-up is served by the next time-out.
//
// Window procedures that handle input outside a pass bracket it with
// `enter_msg_handler` / `leave_msg_handler`, so the observers' begin and end
// delegates run around it; during a pass they re-post the input as an event.
//
//   auto& gui = nuv::task::RunLoopGui::use_instance();   // on the main thread
//   nuv::task::RunLoopManager::use_instance().register_run_loop(&gui);
//   gui.run();                                            // until stopped
#pragma once

#include <memory>

#include "nuv/task/RunLoopBase.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::task {

class RunLoopGuiImpl;

class RunLoopGui : public RunLoopBase, public util::SingletonBase<RunLoopGui> {
 public:
  ~RunLoopGui() override;

  double get_time() const override { return _time; }

  // Begins a pass around a window message handled outside a pass; false when
  // a pass is under way (nothing was begun).
  bool enter_msg_handler();
  void leave_msg_handler();
  bool is_in_msg_handler() const { return _in_msg_handler; }

  RunLoopGuiImpl& get_impl() { return *_impl_aptr; }

 protected:
  bool do_run() override;
  void do_stop() override;
  void do_signal() override;
  void do_update_time() override;

 private:
  friend class util::SingletonBase<RunLoopGui>;
  RunLoopGui();

  std::unique_ptr<RunLoopGuiImpl> _impl_aptr;
  double _time = 0.0;
  bool _in_msg_handler = false;
};

}  // namespace nuv::task
