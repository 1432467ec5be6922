// A reply queue: any thread sends events to it; one thread, the one that
// waits on it, takes them out in sending order. A requesting thread posts an
// event to an observer of another loop and blocks on its port for the reply.
//
//   nuv::task::Event reply;
//   if (port.wait_for(reply, 5.0)) id = reply.pop<int>();   // false: time-out
//   // on the replying thread:
//   nuv::task::Event& answer = nuv::task::take_event("Engine::process_event");
//   answer.push(id);
//   port.send(answer);
#pragma once

#include "nuv/conc/LockFreeQueue.h"
#include "nuv/sys/ThreadSync.h"
#include "nuv/task/Event.h"

namespace nuv::task {

class Port {
 public:
  Port() = default;
  // Drops the events still queued (each logged at level 4).
  virtual ~Port();
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  void send(Event& event);
  // Waits at most `seconds` (negative: without limit) for an event, which
  // then fills `event` (the handle lets go of what it held). False on
  // time-out.
  bool wait_for(Event& event, double seconds);
  void wait(Event& event) { wait_for(event, -1.0); }
  Event wait();

 private:
  conc::LockFreeQueue<EventSlot> _event_queue;
  sys::ThreadSync _sync;
};

}  // namespace nuv::task
