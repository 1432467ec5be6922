// The message pre-filter of the GUI run loop: it sees every Win32 message the
// pump takes, before translation; a message it consumes is neither
// translated nor dispatched. The GUI framework's menu bar installs one for
// its keyboard accelerators (RunLoopGuiImpl::set_accelerator).
#pragma once

#include <windows.h>

namespace nuv::task {

class AcceleratorInterface {
 public:
  virtual ~AcceleratorInterface() = default;
  // True when the message was consumed.
  virtual bool translate(MSG& msg) = 0;
};

}  // namespace nuv::task
