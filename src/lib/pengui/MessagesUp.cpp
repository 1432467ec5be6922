#include "pengui/MessagesUp.h"

#include <atomic>

namespace pengui {

int32_t SetTimer::TimerIdGenerator::next() {
  // Atomic, so that editors of two hosts' GUI threads in one process never
  // share an id.
  static std::atomic<int32_t> counter{0};
  return counter.fetch_add(1) + 1;
}

SetTimer::SetTimer(MessageHandlerInterface* handler_ptr, float period, int32_t& id_ref)
    : _handler_ptr(handler_ptr), _period(period), _id(TimerIdGenerator::next()) {
  id_ref = _id;
}

}  // namespace pengui
