#include "mppi/ParamPriority.h"

namespace mppi {

ParamPriority::ParamPriority(const ParamPriority& other)
    : _last_time(other.get_last_time()), _hold(other.get_hold()), _last_source(other.get_last_source()) {}

ParamPriority& ParamPriority::operator=(const ParamPriority& other) {
  _last_time.store(other.get_last_time(), std::memory_order_relaxed);
  _hold.store(other.get_hold(), std::memory_order_relaxed);
  _last_source.store(other.get_last_source(), std::memory_order_relaxed);
  return *this;
}

bool ParamPriority::may_change(double now, int source) const {
  const double last_time = get_last_time();
  const double hold = get_hold();
  if (source >= get_last_source() || now > last_time + hold) return true;
  // The plug-in's clock is a 32-bit millisecond count that wraps after about
  // 49.7 days. A time that lies more than the hold before the last accepted
  // change can only come from such a wrap: the hold has long run out.
  return now < last_time - hold;
}

bool ParamPriority::claim(double now, int source) {
  if (!may_change(now, source)) return false;
  _last_time.store(now, std::memory_order_relaxed);
  _last_source.store(source, std::memory_order_relaxed);
  return true;
}

void ParamPriority::release(int source) {
  // Only the holder frees the parameter, also when another thread claims it
  // in between.
  int holder = source;
  _last_source.compare_exchange_strong(holder, 0, std::memory_order_relaxed);
}

}  // namespace mppi
