/*
 * Holds only its loop pointer: the loop sets and clears it, and posts are routed through the
 * manager, which checks that the loop is still alive.
 */
#include "nuv/task/Observer.h"

#include "nuv/task/Event.h"
#include "nuv/task/RunLoopBase.h"
#include "nuv/task/RunLoopManager.h"

namespace nuv::task {

Observer::Observer(const char* name) : _name(name) {}

Observer::~Observer() {
  if (RunLoopBase* loop = _run_loop.load()) loop->forget_observer(*this);
}

void Observer::post(Event& event) {
  RunLoopBase* loop = _run_loop.load();
  if (!loop) {
    event.give_back();
    return;
  }
  // Put here, the observer sits ahead of the poster's arguments, where process_events pops it
  // right after the event type.
  event.push_front(this);
  RunLoopManager::use_instance().post(*loop, event);
}

}  // namespace nuv::task
