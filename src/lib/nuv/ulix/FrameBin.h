// Where disposed frames wait until the end of the current event, and
// where child lists with emptied entries wait to be compacted, so that no
// walk in progress loses the frame or the list it stands on.
#pragma once

#include <set>
#include <vector>

#include "nuv/util/SingletonBase.h"

namespace nuv::ulix {

class Frame;

class FrameBin : public util::SingletonBase<FrameBin> {
 public:
  ~FrameBin() override;

  void add(Frame& frame);
  void mark_for_compaction(Frame& frame);
  // A frame deleted outside the bin leaves no stale entry behind.
  void forget(Frame& frame);
  // Compacts the marked lists, then deletes the disposed frames in order;
  // frames disposed by those deletions wait for the next flush.
  void flush();

 private:
  friend class util::SingletonBase<FrameBin>;
  FrameBin() = default;

  std::vector<Frame*> _disposed;
  bool _flushing = false;
  std::set<Frame*> _to_compact;
};

}  // namespace nuv::ulix
