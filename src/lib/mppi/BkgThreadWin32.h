// The plug-in's background thread: at the lowest priority it runs its task
// (the task container), then waits 50 ms, until stopped; so two runs lie 50 ms
// plus the time of a run apart.
//
// stop clears the run flag, wakes the thread from its wait and waits at most
// 4 s for it to leave; a task that runs longer keeps the thread alive beyond
// that. Whatever such a task uses must not be deleted before the thread has
// left: join waits without limit, and the destructor stops and joins.
//
//   BkgThreadWin32 thread;
//   thread.set_task(&container);
//   thread.start();        // 0, or -1 when no thread could be started
//   ...
//   thread.stop();         // at most 4 s
//   thread.join();         // before the task's objects go
#pragma once

#include <windows.h>

#include <atomic>

#include "mppi/BkgInterface.h"

namespace mppi {

class BkgThreadHandlerInterface {
 public:
  virtual ~BkgThreadHandlerInterface() = default;
  virtual void set_task(BkgInterface* task_ptr) = 0;
  virtual int start() = 0;
  virtual void stop() = 0;
};

class BkgThreadWin32 : public BkgThreadHandlerInterface {
 public:
  static constexpr DWORD PERIOD_MS = 50;
  static constexpr DWORD STOP_TIMEOUT_MS = 4000;

  BkgThreadWin32();
  // Stops the thread and waits until it has left.
  ~BkgThreadWin32() override;
  BkgThreadWin32(const BkgThreadWin32&) = delete;
  BkgThreadWin32& operator=(const BkgThreadWin32&) = delete;

  // Not while a thread runs.
  void set_task(BkgInterface* task_ptr) override { _task_ptr = task_ptr; }
  // 0 at once when a thread runs already; else starts one: 0, or -1 when no
  // thread could be started. A thread left over from a stop that timed out
  // is joined first.
  int start() override;
  // Returns once the thread has left, or after 4 s.
  void stop() override;
  // After stop: waits without limit until the thread has left.
  void join();
  bool is_running() const { return _running_flag; }

 private:
  static unsigned __stdcall thread_entry(void* arg_ptr);
  void run();

  BkgInterface* _task_ptr = nullptr;
  HANDLE _thread_handle = nullptr;  // the thread not joined yet
  std::atomic<bool> _run_flag{false};
  bool _running_flag = false;       // between start and stop
  HANDLE _wake_event = nullptr;     // set by stop; null: plain sleeps
};

}  // namespace mppi
