/*
 * Drives the GUI thread's message pump and its cross-thread wake-up. The constructor registers a
 * named window message and forces the thread's message queue into existence. It then creates a
 * hidden message-only window that stores a pointer back to this object. signal() increments the
 * atomic request count and posts the registered message to that window. run() wakes on input or
 * after 50 ms, serves one counted request per pass through the run loop's process(), then takes
 * one message for the accelerator filter or for translation and dispatch. The window and queue
 * belong to the constructing thread, so run() has to run there to receive the wake-ups.
 */
#include "nuv/task/win32/RunLoopGuiImpl.h"

#include <stdexcept>

#include "nuv/conc/AioAdd.h"
#include "nuv/sys/win32/default_window_proc.h"
#include "nuv/task/AcceleratorInterface.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/util/log_fmt.h"

namespace nuv::task {
namespace {

const WCHAR kMessageName[] = u"nuv.task.RunLoopGuiImpl";
const WCHAR kClassName[] = u"drunk_cat_urinating_on_my_pillow";
const WCHAR kWindowTitle[] = u"Something very ugly";
constexpr DWORD kWaitMs = 50;

}  // namespace

RunLoopGuiImpl::RunLoopGuiImpl(RunLoopGui& run_loop) : _run_loop(run_loop) {
  // The same name yields the same id for every caller, so get_msg_id() can be matched against
  // incoming messages.
  _msg_id = RegisterWindowMessageW(kMessageName);
  // Creates the thread's message queue before anyone posts.
  MSG msg;
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // The hidden window only passes messages on: the wake-up message's sole
  // effect is to end the pump's wait.
  wc.lpfnWndProc = &sys::default_window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  if (!RegisterClassExW(&wc)) {
    DWORD error = GetLastError();
    // An already registered class is accepted, so a second instance in the same process reuses the
    // class registered by the first.
    if (error != ERROR_CLASS_ALREADY_EXISTS)
      util::log_fmt(util::LogMgr::Level_ERROR, NUV_LOG_SRC, __LINE__,
                    "ctor(): Cannot register the window class. Returned Windows error code 0x%1rm8w0X%.", error);
  }
  if (!open_window()) {
    util::log_fmt(util::LogMgr::Level_ERROR, NUV_LOG_SRC, __LINE__, "ctor(): Window opening failed.");
    throw std::runtime_error("nuv::task::RunLoopGuiImpl::RunLoopGuiImpl(): Window opening failed.");
  }
}

bool RunLoopGuiImpl::open_window() {
  // The HWND_MESSAGE parent makes a message-only window: it is never shown and only receives
  // messages sent or posted to it.
  _hwnd = CreateWindowExW(0, kClassName, kWindowTitle, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  if (!_hwnd) {
    util::log_fmt(util::LogMgr::Level_ERROR, NUV_LOG_SRC, __LINE__, "open_window(): Window creation failed.");
    return false;
  }
  // SetWindowLongPtrW answers the previous value, which is 0 for a new window, so only a cleared
  // and then set last error tells a failure apart.
  SetLastError(0);
  if (SetWindowLongPtrW(_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this)) == 0) {
    DWORD error = GetLastError();
    if (error != 0) {
      util::log_fmt(util::LogMgr::Level_ERROR, NUV_LOG_SRC, __LINE__,
                    "open_window(): Cannot set the pointer. Returned Windows error code 0x%1rm8w0X%.", error);
      DestroyWindow(_hwnd);
      _hwnd = nullptr;
      return false;
    }
  }
  return true;
}

RunLoopGuiImpl::~RunLoopGuiImpl() {
  if (_hwnd && IsWindow(_hwnd)) DestroyWindow(_hwnd);
}

void RunLoopGuiImpl::run() {
  // Reset so that a quit seen by an earlier run cannot end this one at once.
  _quit = false;
  bool stopping = false;
  while (!stopping) {
    // The 50 ms time-out lets counted requests be served even when no message arrives;
    // MWMO_INPUTAVAILABLE also returns for input already seen by an earlier peek.
    DWORD woken = MsgWaitForMultipleObjectsEx(0, nullptr, kWaitMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // One request per pass: three signals before a wake leave a count of 3, served over three
    // passes of wakes or time-outs.
    if (_nbr_signals.read() > 0) {
      int before, after;
      conc::aio_exec(_nbr_signals, conc::AioAdd<int>(-1), before, after);
      _run_loop.process();
    }
    // On a time-out no message is taken, so GetMessageW never blocks the loop.
    if (woken != WAIT_OBJECT_0) continue;
    MSG msg;
    // -1 is GetMessageW's error answer; WM_QUIT answers 0 and is recognised by msg.message below.
    if (GetMessageW(&msg, nullptr, 0, 0) == -1) continue;
    // Held while the message is handled so that is_dispatching_timer() can report WM_TIMER.
    _cur_msg = msg.message;
    if (_accelerator && _accelerator->translate(msg)) {
      _cur_msg = 0;
      continue;
    }
    if (msg.message == WM_QUIT) {
      _quit = true;
      stopping = true;
    } else {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      stopping = _quit;
    }
    _cur_msg = 0;
  }
  _quit = false;
}

void RunLoopGuiImpl::signal() {
  int before, after;
  // Counted before posting, so a pump woken by the post already sees the request.
  conc::aio_exec(_nbr_signals, conc::AioAdd<int>(1), before, after);
  if (!PostMessageW(_hwnd, _msg_id, 0, 0)) {
    // The request stays counted: the pump serves it at its next time-out.
    DWORD error = GetLastError();
    util::log_fmt(util::LogMgr::Level_ERROR, NUV_LOG_SRC, __LINE__,
                  "signal(): PostMessageW() failed. Returned Windows error code 0x%1rm8w0X%.", error);
  }
}

// PostQuitMessage targets the calling thread's queue, so this ends run() only when called on the
// pump's thread.
void RunLoopGuiImpl::quit() { PostQuitMessage(0); }

}  // namespace nuv::task
