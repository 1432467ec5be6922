// The process-wide pool of key-frame cells, used on the render thread only.
// Cells are recycled through a free list and their memory is given back only
// when the pool goes at exit.
#pragma once

#include <cstddef>
#include <vector>

#include "nuv/dravo/CellGeneric.h"
#include "nuv/dravo/MemMgrAutoGrow.h"
#include "nuv/mem/mmgr/CellPool.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::dravo {

class CellPoolWrapper : public nuv::util::SingletonBase<CellPoolWrapper> {
 public:
  ~CellPoolWrapper() override;
  CellPoolWrapper(const CellPoolWrapper&) = delete;
  CellPoolWrapper& operator=(const CellPoolWrapper&) = delete;

  // A cell with empty links; the most recently returned one first. Throws
  // std::bad_alloc when no memory is left.
  CellGeneric* take();
  // The payload must already be destroyed by the caller.
  void give_back(CellGeneric* cell);

  std::size_t get_nbr_free() const { return _nbr_free; }
  const MemMgrAutoGrow& use_mem_mgr() const { return _mgr; }

 private:
  friend class nuv::util::SingletonBase<CellPoolWrapper>;
  CellPoolWrapper();

  MemMgrAutoGrow _mgr;
  nuv::mem::mmgr::CellPool<CellGeneric> _pool;
  std::vector<CellGeneric*> _constructed;  // every cell ever made, for the end
  CellGeneric* _free = nullptr;
  std::size_t _nbr_free = 0;
};

}  // namespace nuv::dravo
