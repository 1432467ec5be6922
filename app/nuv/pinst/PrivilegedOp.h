// The file operations an install needs on the target system. Script thread.
// Only `authorize` is here yet; the install sequence brings the rest.
#pragma once

namespace nuv::pinst {

class PrivilegedOp {
 public:
  PrivilegedOp() = default;
  virtual ~PrivilegedOp() = default;
  PrivilegedOp(const PrivilegedOp&) = delete;
  PrivilegedOp& operator=(const PrivilegedOp&) = delete;

  // Nothing needs raising on this system: 0.
  int authorize() { return 0; }
};

}  // namespace nuv::pinst
