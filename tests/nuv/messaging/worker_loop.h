// A run loop for tests and benchmarks: its owner thread sleeps on a
// semaphore until events are posted, then runs one pass, until stopped.
#pragma once

#include <functional>
#include <thread>

#include "nuv/sys/ThreadSync.h"
#include "nuv/sys/TimerReliable.h"
#include "nuv/task/RunLoopBase.h"
#include "nuv/task/RunLoopManager.h"

namespace messaging_test {

class WorkerLoop : public nuv::task::RunLoopBase {
 public:
  double get_time() const override { return _time; }

 protected:
  bool do_run() override {
    _running = true;
    while (_running) {
      _wake.wait(-1.0);
      process();
    }
    return false;
  }
  void do_stop() override { _running = false; }
  void do_signal() override { _wake.signal(1); }
  void do_update_time() override { _time = nuv::sys::TimerReliable::use_instance().get(); }

 private:
  nuv::sys::ThreadSync _wake;
  bool _running = false;
  double _time = 0.0;
};

// A thread that registers a WorkerLoop, runs `setup` on it, runs it until
// stopped, and unregisters it.
class WorkerThread {
 public:
  explicit WorkerThread(std::function<void(WorkerLoop&)> setup = {}) {
    _thread = std::thread([this, setup] {
      nuv::task::RunLoopManager::use_instance().register_run_loop(&_loop);
      if (setup) setup(_loop);
      _ready.signal(1);
      _loop.run();
      nuv::task::RunLoopManager::use_instance().unregister_run_loop(&_loop);
    });
    _ready.wait(-1.0);
  }
  ~WorkerThread() {
    if (_thread.joinable()) stop();
  }
  void stop() {
    _loop.stop();
    _thread.join();
  }
  WorkerLoop& loop() { return _loop; }

 private:
  WorkerLoop _loop;
  nuv::sys::ThreadSync _ready;
  std::thread _thread;
};

}  // namespace messaging_test
