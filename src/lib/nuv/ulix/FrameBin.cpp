/*
 * Queues frames for deletion and lists for compaction until flush, which compacts the marked
 * frames first and only then deletes the queued ones.
 */
#include "nuv/ulix/FrameBin.h"

#include "nuv/ulix/Frame.h"

namespace nuv::ulix {

FrameBin::~FrameBin() = default;

void FrameBin::add(Frame& frame) {
  // A frame queued for deletion must not also be compacted.
  _to_compact.erase(&frame);
  _disposed.push_back(&frame);
}

void FrameBin::mark_for_compaction(Frame& frame) {
  if (frame.is_alive()) _to_compact.insert(&frame);
}

void FrameBin::forget(Frame& frame) {
  if (!_flushing) _to_compact.erase(&frame);
}

void FrameBin::flush() {
  _flushing = true;
  std::set<Frame*> to_compact;
  to_compact.swap(_to_compact);
  for (Frame* frame : to_compact) frame->compact();
  _flushing = false;
  std::vector<Frame*> disposed;
  disposed.swap(_disposed);
  for (Frame* frame : disposed) delete frame;
}

}  // namespace nuv::ulix
