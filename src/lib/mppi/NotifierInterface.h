#pragma once

#include "mppi/NotifiedInterface.h"

namespace mppi {

// Something whose changes are reported to one notified object (not owned,
// null until the creator sets it).
class NotifierInterface {
 public:
  virtual ~NotifierInterface() = default;

  void set_notified(NotifiedInterface* notified_ptr) { _notified_ptr = notified_ptr; }
  NotifiedInterface* use_notified() const { return _notified_ptr; }

 private:
  NotifiedInterface* _notified_ptr = nullptr;
};

}  // namespace mppi
