// The file operations an install needs on the target system: creating
// folders, moving a written file onto its target, granting rights to
// everyone and sending items to the recycle bin. Paths are UTF-8; results
// are 0 or a negative code (logged). Script thread.
//
//   nuv::pinst::PrivilegedOp op;
//   if (op.create_parent_dirs(target) == 0 && op.move(target, temporary) == 0) op.set_rights_r(target);
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace nuv::pinst {

class PrivilegedOpImpl;

class PrivilegedOp {
 public:
  enum Err {
    Err_WRITE_ACL = -2954,
    Err_READ_ACL = -2955,
    Err_REMOVE = -2956,
    Err_MOVE = -2957,
    Err_MKDIR = -2958,
    Err_MISSING = -2977,
    Err_SID = -2999
  };
  // Access masks of mkdir_shared.
  static constexpr uint32_t kRead = 0x80000000u;
  static constexpr uint32_t kReadWrite = 0xC0000000u;
  static constexpr uint32_t kReadExecute = 0xA0000000u;
  static constexpr uint32_t kAll = 0x10000000u;

  PrivilegedOp();
  virtual ~PrivilegedOp();
  PrivilegedOp(const PrivilegedOp&) = delete;
  PrivilegedOp& operator=(const PrivilegedOp&) = delete;

  // Nothing needs raising on this system: 0.
  int authorize() { return 0; }
  int set_rights_r(const std::string& path) { return mkdir_shared(path, kRead); }
  int set_rights_rw(const std::string& path) { return mkdir_shared(path, kReadWrite); }
  int set_rights_rx(const std::string& path) { return mkdir_shared(path, kReadExecute); }
  int set_rights_all(const std::string& path) { return mkdir_shared(path, kAll); }
  int mkdir(const std::string& path);
  int mkdir_all(const std::string& path);
  // The folders it makes are readable and enterable by everyone, whatever
  // the process's defaults (a umask) would give them.
  int create_parent_dirs(const std::string& file_path);
  int create_parent_dirs_all(const std::string& file_path);
  // Replaces an existing target; across file systems the source is copied.
  int move(const std::string& target, const std::string& source);
  int remove(const std::string& path);
  // Puts the source in the target's place and sends what it replaces (the
  // item at that name, whatever it is; a link is not followed) to the
  // recycle bin in the same step; an absent target is simply moved to. 0,
  // Err_MISSING for a missing source, -1 when aborted, or the shell's own
  // positive code.
  int replace(const std::string& target, const std::string& source);
  // 0, a negative code, -1 when aborted, or the shell's own positive code.
  int trash(const std::string& path);
  // Grants the mask to everyone on an existing item; creates nothing. A
  // link is refused: the rights are for what the install wrote, never for
  // what a link points to.
  static int mkdir_shared(const std::string& path, uint32_t mask);
  // Whether anything is at the path itself (a link, even a dangling one,
  // is something; it is not followed).
  static bool occupied(const std::string& path);
  // Whether the item at the path carries the read-only attribute.
  static bool read_only(const std::string& path);
  // The system's error of the last failed operation of this thread, and its
  // text (one line, no end of line).
  static unsigned long last_system_error();
  static std::string system_reason(unsigned long code);

 private:
  std::unique_ptr<PrivilegedOpImpl> _impl_aptr;  // none on this system
};

}  // namespace nuv::pinst
