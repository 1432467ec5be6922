// A primitive that lists others and draws them in list order (later ones
// cover earlier ones), skipping those outside the clip, and passes their
// invalidations up. A child erased while its key frames run stays listed
// and drawn ("pending") until they end: the container then waits in the
// animator and drops it in the tick that finds it still.
//
// The GUI thread records every change of the list; the render thread applies
// them and owns the list. A primitive may be listed by several containers.
//
//   layer.push_back(*button);          // GUI thread: drawn from the next frame
//   button->linger(0.25);
//   layer.erase(*button);              // stays drawn 0.25 s, then dropped
//
// Drawn containers are Layer and LayerClip.
#pragma once

#include <cstdint>
#include <list>

#include "nuv/dravo/AnimatorListener.h"
#include "nuv/dravo/Primitive.h"
#include "nuv/dravo/PrimitivePtrOrder.h"

namespace nuv::dravo {

class PrimitiveContainer : public AnimatorListener, public virtual Primitive {
 public:
  PrimitiveContainer() = default;
  // Lets every child go at once.
  ~PrimitiveContainer() override;

  // --- GUI thread: each records one entry.

  // Appends the child, or revives a pending one and moves it to the end.
  void push_back(Primitive& child);
  // Without "now" a child that is animating stays until its key frames end.
  void erase(Primitive& child, bool now = false);
  void erase_now(Primitive& child) { erase(child, true); }
  void clear(bool now = false);
  // Takes over, in order, the children of `other`, a child of this
  // container, and then erases `other` at once.
  void adopt_children(PrimitiveContainer& other);
  // The clearing runs on the whole subtree.
  void post_clear_key_frames() override;
  // A mark that the container pushes on the drawing context before it draws
  // its children; set before it is first drawn.
  void set_mark(int32_t mark) {
    _has_mark = true;
    _mark = mark;
  }

  // --- Render thread.

  void proc_push_back(Primitive& child);
  void proc_erase(Primitive& child, bool now);
  void proc_clear(bool now);
  void proc_adopt_children(PrimitiveContainer& other);
  // Drops the pending children whose animations ended.
  void tick(double time) override;
  // Freezes the subtree's animations and drops every pending child.
  void clear_key_frames() override;
  bool is_animating() const override;
  const std::list<PrimitivePtrOrder>& get_children() const { return _children; }
  bool is_child(const Primitive& child) const;

 protected:
  // The children that meet the context's clip, in list order, in the
  // container's coordinates.
  void display_children(GraphicContext& gc);
  void invalidate_children_bounds();
  // Pushes the mark, when there is one, at the context's current save.
  void push_mark(GraphicContext& gc);

 private:
  std::list<PrimitivePtrOrder>::iterator find(const Primitive& child);
  void enter_animator();
  void leave_animator();

  bool _has_mark = false;
  int32_t _mark = 0;
  std::list<PrimitivePtrOrder> _children;
  bool _in_animator = false;
};

}  // namespace nuv::dravo
