// A memory manager that goes to the general heap for every block and keeps
// nothing back: used and total size move together. Each block carries its size
// in a 16-byte header in front of it, so blocks stay 16-byte aligned (key frames
// hold doubles and pointers). Not thread-safe: the render thread owns it.
#pragma once

#include <cstddef>

#include "nuv/mem/mmgr/MemMgrInterface.h"

namespace nuv::dravo {

class MemMgrAutoGrow : public nuv::mem::mmgr::MemMgrInterface {
 public:
  static constexpr std::size_t HEADER_SIZE = 16;

  MemMgrAutoGrow() = default;
  ~MemMgrAutoGrow() override = default;
  MemMgrAutoGrow(const MemMgrAutoGrow&) = delete;
  MemMgrAutoGrow& operator=(const MemMgrAutoGrow&) = delete;

  // Throws std::bad_alloc when the heap is exhausted (never returns null).
  void* allocate(std::size_t n) override;
  void deallocate(void* p) override;
  std::size_t get_used_size() const override { return used_size_; }
  std::size_t get_total_size() const override { return total_size_; }

 private:
  std::size_t used_size_ = 0;
  std::size_t total_size_ = 0;
};

}  // namespace nuv::dravo
