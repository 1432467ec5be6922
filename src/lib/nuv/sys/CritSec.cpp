#include "nuv/sys/CritSec.h"

namespace nuv::sys {

void CritSec::report_unlock_failure() noexcept {
  try {
    unlock();  // fails again, and logs
  } catch (...) {
  }
}

}  // namespace nuv::sys
