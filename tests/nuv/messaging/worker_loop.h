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

#include "nuv/task/Observer.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/Port.h"
#include "nuv/util/Delegate.h"

namespace messaging_test {

// Runs functions on a loop's thread, through an observer attached to it,
// and waits for them to finish.
class Runner {
 public:
  Runner() { _observer.set_process_delegate(nuv::util::Delegate::bind<&Runner::handle>(this)); }
  nuv::task::Observer& observer() { return _observer; }

  void call(std::function<void()> f) {
    nuv::task::Event& event = nuv::task::take_event("Runner::call");
    event.push(&f);
    event.push(&_done);
    _observer.post(event);
    nuv::task::Event reply;
    _done.wait(reply);
  }

 private:
  int handle(nuv::task::Event& event) {
    auto* f = event.pop<std::function<void()>*>();
    auto* done = event.pop<nuv::task::Port*>();
    (*f)();
    nuv::task::Event& reply = nuv::task::take_event("Runner::handle");
    done->send(reply);
    return 0;
  }

  nuv::task::Observer _observer{"test.Runner"};
  nuv::task::Port _done;
};

}  // namespace messaging_test
