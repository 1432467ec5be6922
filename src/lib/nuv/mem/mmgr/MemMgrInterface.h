// Where a pool gets its blocks from. A manager hands out raw blocks and takes
// them back one by one; the two sizes say how many bytes are out now and how
// many the manager holds in all (equal for a manager that keeps nothing back).
#pragma once

#include <cstddef>

namespace nuv::mem::mmgr {

class MemMgrInterface {
 public:
  virtual ~MemMgrInterface() = default;

  // A block of at least `n` bytes, aligned for any scalar and for 16-byte
  // vectors, or null when none can be had.
  virtual void* allocate(std::size_t n) = 0;
  // Gives back a block `allocate` returned; null is ignored.
  virtual void deallocate(void* p) = 0;
  virtual std::size_t get_used_size() const = 0;
  virtual std::size_t get_total_size() const = 0;
};

}  // namespace nuv::mem::mmgr
