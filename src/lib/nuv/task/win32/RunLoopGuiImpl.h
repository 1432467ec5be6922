// The Win32 side of the GUI run loop: a hidden message-only window that
// receives the wake-up message "nuv.task.RunLoopGuiImpl", and the message
// pump. `signal` (any thread) counts a wake-up request and posts the
// message; the pump (GUI thread) waits up to 50 ms for input, runs one
// processing pass when a request is counted, then takes one message, offers
// it to the accelerator pre-filter and otherwise translates and dispatches
// it, until the quit message arrives.
//
//   RunLoopGuiImpl& impl = nuv::task::RunLoopGui::use_instance().get_impl();
//   impl.set_accelerator(&menu_bar);
#pragma once

#include <windows.h>

#include "nuv/conc/AtomicInt.h"

namespace nuv::task {

class AcceleratorInterface;
class RunLoopGui;

class RunLoopGuiImpl {
 public:
  // Throws std::runtime_error "nuv::task::RunLoopGuiImpl::RunLoopGuiImpl():
  // Window opening failed." when the hidden window cannot be made.
  explicit RunLoopGuiImpl(RunLoopGui& run_loop);
  virtual ~RunLoopGuiImpl();
  RunLoopGuiImpl(const RunLoopGuiImpl&) = delete;
  RunLoopGuiImpl& operator=(const RunLoopGuiImpl&) = delete;

  // The pump; returns when the quit message arrives.
  void run();
  // The wake-up; callable from any thread.
  void signal();
  void set_accelerator(AcceleratorInterface* accelerator) { _accelerator = accelerator; }
  void clear_accelerator() { _accelerator = nullptr; }
  void quit();
  bool is_dispatching_timer() const { return _cur_msg == WM_TIMER; }

  UINT get_msg_id() const { return _msg_id; }
  HWND get_hwnd() const { return _hwnd; }
  int get_nbr_signals() const { return _nbr_signals.read(); }

 private:
  bool open_window();

  RunLoopGui& _run_loop;
  UINT _msg_id = 0;
  bool _quit = false;
  AcceleratorInterface* _accelerator = nullptr;
  conc::AtomicInt<int> _nbr_signals;
  HWND _hwnd = nullptr;
  UINT _cur_msg = 0;
};

}  // namespace nuv::task
