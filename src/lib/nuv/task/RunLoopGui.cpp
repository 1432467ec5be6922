/*
 * Joins RunLoopBase to the Win32 pump. run hands control to the impl and answers false when the
 * pump returns, which releases the owner thread. A stop posts WM_QUIT from the owner thread, and
 * the loop time comes from the reliable timer.
 */
#include "nuv/task/RunLoopGui.h"

#include <windows.h>

#include "nuv/sys/TimerReliable.h"
#include "nuv/task/win32/RunLoopGuiImpl.h"

namespace nuv::task {

RunLoopGui::RunLoopGui() : _impl_aptr(std::make_unique<RunLoopGuiImpl>(*this)) {}

RunLoopGui::~RunLoopGui() = default;

bool RunLoopGui::do_run() {
  _impl_aptr->run();
  return false;
}

// Runs on the owner thread, where the stop event is handled.
void RunLoopGui::do_stop() { PostQuitMessage(0); }

void RunLoopGui::do_signal() { _impl_aptr->signal(); }

void RunLoopGui::do_update_time() { _time = sys::TimerReliable::use_instance().get(); }

bool RunLoopGui::enter_msg_handler() {
  if (!begin_process()) return false;
  // Records that this call began the pass, so leave_msg_handler ends only a pass it began.
  _in_msg_handler = true;
  return true;
}

void RunLoopGui::leave_msg_handler() {
  if (!_in_msg_handler) return;
  end_process();
  _in_msg_handler = false;
}

}  // namespace nuv::task
