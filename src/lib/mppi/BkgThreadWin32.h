// The plug-in's background thread: at the lowest priority it runs its task,
// then sleeps 50 ms, until stopped. The run flag is the handshake: stop clears
// it and waits up to 4 s for the thread to set it again as it leaves.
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
  BkgThreadWin32() = default;
  // Stops the thread and waits until it has left.
  ~BkgThreadWin32() override;
  BkgThreadWin32(const BkgThreadWin32&) = delete;
  BkgThreadWin32& operator=(const BkgThreadWin32&) = delete;

  void set_task(BkgInterface* task_ptr) override { _task_ptr = task_ptr; }
  // 0, or -1 when no thread could be started.
  int start() override;
  // Returns once the thread acknowledged, or after 4 s.
  void stop() override;

 private:
  static unsigned __stdcall thread_entry(void* arg_ptr);
  void run();

  BkgInterface* _task_ptr = nullptr;
  HANDLE _thread_handle = nullptr;
  std::atomic<bool> _run_flag{false};
  std::atomic<bool> _running_flag{false};
};

}  // namespace mppi
