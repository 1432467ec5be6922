// The base of every thread the system starts. A subclass supplies `run`, the
// thread body; the thread is created suspended in the constructor, so the
// subclass finishes its own construction before `start` lets the body run.
// `wait_for_death` joins with a time-out; destroying the object while the
// body still runs kills the thread first. That kill comes after the
// subclass's own members are destroyed: a body that uses them must be ended
// (or have ended) before the subclass's destructor finishes.
//
//   class Worker : public nuv::sys::ThreadBase {
//     void run() override { ... }
//   };
//   Worker worker;
//   worker.start();
//   if (!worker.wait_for_death(4.0)) worker.kill();
#pragma once

namespace nuv::sys {

class ThreadBase {
 public:
  // Throws std::runtime_error "nuv::sys::ThreadBase::ThreadBase(): Cannot
  // create thread." when the thread cannot be created.
  ThreadBase();
  virtual ~ThreadBase();
  ThreadBase(const ThreadBase&) = delete;
  ThreadBase& operator=(const ThreadBase&) = delete;

  // 0, or -2979 when the thread cannot be resumed.
  int start();
  // True when the thread has ended; false after a time-out or a failure
  // (both logged). A negative time-out waits without limit.
  bool wait_for_death(double seconds);
  // Ends the thread at once (its locks stay held); logs the outcome.
  void kill();
  // Lets a thread that will not end go its own way: the destructor then
  // neither kills nor waits for it (the body must not use the object after).
  void detach();

  unsigned get_thread_id() const;

 protected:
  virtual void run() = 0;

 private:
  struct Record;
  friend struct ThreadBaseEntry;
  bool terminate();  // kill, answering whether the thread was told to end

  Record* _record;
};

}  // namespace nuv::sys
