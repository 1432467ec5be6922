/*
 * GUI-thread calls only push records with their arguments as payload. The render thread's proc_
 * functions then change _children and keep each child's parent list in step through add_parent and
 * remove_parent. A child erased while it animates stays as a pending entry and puts the container
 * in the animator, whose ticks drop the child once it is still.
 */
#include "nuv/dravo/PrimitiveContainer.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>

#include "nuv/dravo/Animator.h"
#include "nuv/dravo/GraphicContext.h"
#include "nuv/dravo/private/TransactionMaster.h"
#include "nuv/ulix/GraphicContextInterface.h"

namespace nuv::dravo {

namespace {

struct ErasePayload {
  Primitive* child;
  bool now;
};

PrimitiveContainer& self(void* target) { return *static_cast<PrimitiveContainer*>(target); }

void record_push_back(void* target, std::uint32_t, void* payload) {
  self(target).proc_push_back(**static_cast<Primitive**>(payload));
}

void record_erase(void* target, std::uint32_t, void* payload) {
  const auto* p = static_cast<const ErasePayload*>(payload);
  self(target).proc_erase(*p->child, p->now);
}

void record_clear(void* target, std::uint32_t, void* payload) {
  self(target).proc_clear(*static_cast<const bool*>(payload));
}

void record_adopt_children(void* target, std::uint32_t, void* payload) {
  self(target).proc_adopt_children(**static_cast<PrimitiveContainer**>(payload));
}

void record_clear_key_frames(void* target, std::uint32_t, void*) { self(target).clear_key_frames(); }

Transaction& transaction() { return TransactionMaster::use_transaction(); }

}  // namespace

// Exceptions are swallowed so that none leaves the destructor.
PrimitiveContainer::~PrimitiveContainer() {
  try {
    proc_clear(true);
    if (_in_animator) leave_animator();
  } catch (...) {
  }
}

void PrimitiveContainer::push_back(Primitive& child) {
  transaction().push_payload(&record_push_back, this, &child);
}

void PrimitiveContainer::erase(Primitive& child, bool now) {
  transaction().push_payload(&record_erase, this, ErasePayload{&child, now});
}

void PrimitiveContainer::clear(bool now) { transaction().push_payload(&record_clear, this, now); }

void PrimitiveContainer::adopt_children(PrimitiveContainer& other) {
  transaction().push_payload(&record_adopt_children, this, &other);
}

void PrimitiveContainer::post_clear_key_frames() { transaction().push(&record_clear_key_frames, this); }

void PrimitiveContainer::proc_push_back(Primitive& child) {
  // A count of zero means no container lists the child, so the search is skipped. A child already
  // listed here, pending or not, is moved to the end (on top in drawing order) rather than listed
  // twice.
  if (child.get_nbr_entries() != 0) {
    auto it = find(child);
    if (it != _children.end()) {
      it->clear_pending();
      _children.splice(_children.end(), _children, it);
      return;
    }
  }
  _children.emplace_back(&child);
  child.add_parent(*this);
}

void PrimitiveContainer::proc_erase(Primitive& child, bool now) {
  auto it = find(child);
  if (it == _children.end()) return;
  // Not now and still animating: the child stays listed and drawn, and the animator's ticks finish
  // the erase.
  if (!now && child.is_animating()) {
    it->set_pending();
    enter_animator();
    return;
  }
  child.remove_parent(*this);
  _children.erase(it);
  // A child released while this container still showed it goes now.
  child.delete_if_released();
}

void PrimitiveContainer::proc_clear(bool now) {
  for (auto it = _children.begin(); it != _children.end();) {
    Primitive& child = *it->use_primitive();
    // Advanced before proc_erase, which may remove the current entry.
    ++it;
    proc_erase(child, now);
  }
}

void PrimitiveContainer::proc_adopt_children(PrimitiveContainer& other) {
  // Ignores itself and any container that is not its child.
  if (&other == this || !is_child(other)) return;
  bool pending = false;
  while (!other._children.empty()) {
    auto it = other._children.begin();
    Primitive& child = *it->use_primitive();
    // Entries keep their order and pending state and follow this container's own entries; each
    // child is invalidated under the old parent and then under this one.
    _children.push_back(*it);
    pending = pending || it->is_pending();
    other._children.erase(it);
    child.remove_parent(other);
    child.add_parent(*this);
  }
  // Children still waiting for their animations wait here now.
  if (pending) enter_animator();
  proc_erase(other, true);
}

void PrimitiveContainer::tick(double) {
  bool running = false;
  for (auto it = _children.begin(); it != _children.end();) {
    Primitive& child = *it->use_primitive();
    const bool pending = it->is_pending();
    ++it;
    if (!pending) continue;
    // Example: of two pending children, one still and one animating, the first is erased and the
    // second keeps the container in the animator.
    if (child.is_animating())
      running = true;
    else
      proc_erase(child, true);
  }
  if (!running) leave_animator();
}

void PrimitiveContainer::clear_key_frames() {
  Primitive::clear_key_frames();
  for (auto it = _children.begin(); it != _children.end();) {
    Primitive& child = *it->use_primitive();
    const bool pending = it->is_pending();
    ++it;
    child.clear_key_frames();
    // With its key frames cleared a pending child no longer waits, so it goes at once.
    if (pending) proc_erase(child, true);
  }
  leave_animator();
}

bool PrimitiveContainer::is_animating() const {
  // Being in the animator counts as animating, so a container waiting on pending children stays
  // pending itself when its own parent erases it.
  if (_in_animator || Primitive::is_animating()) return true;
  return std::any_of(_children.begin(), _children.end(),
                     [](const PrimitivePtrOrder& entry) { return entry.use_primitive()->is_animating(); });
}

bool PrimitiveContainer::is_child(const Primitive& child) const {
  return std::any_of(_children.begin(), _children.end(),
                     [&](const PrimitivePtrOrder& entry) { return entry.use_primitive() == &child; });
}

void PrimitiveContainer::display_children(GraphicContext& gc) {
  // The device clip in the container's units.
  const wexa::Rect device_clip = gc.get().get_clip();
  wexa::Point origin = device_clip.get_origin();
  wexa::Size size = device_clip.get_size();
  gc.apply_inverse(origin, false);
  gc.apply_inverse_vector(size, false);
  // Normalized because the inverse mapping can flip the size's sign under a mirroring transform.
  const wexa::Rect clip = wexa::Rect(origin, size).get_normalized();
  // Margins are in device pixels.
  float sx = 1;
  float sy = 1;
  // The scale is the size in user units of one device pixel, so a margin converts by
  // multiplication. Example: a 2-pixel margin at scale 0.5 grows the bounds by 1 unit.
  gc.get_scale(sx, sy);
  for (const PrimitivePtrOrder& entry : _children) {
    Primitive& child = *entry.use_primitive();
    if (!child.is_visible()) continue;
    // Unbounded children, a Layer for one, are always drawn.
    if (!child.is_bounded()) {
      child.display(gc);
      continue;
    }
    wexa::Rect r = child.get_bounds() + child._position.get_current();
    const wexa::Rect& m = child.get_margin();
    r.grow(wexa::Rect(m.x * sx, m.y * sy, m.w * sx, m.h * sy));
    if (r.is_empty()) continue;
    // Strict: a child that only touches the clip is not drawn.
    if (std::max(r.x, clip.x) < std::min(r.get_right(), clip.get_right()) &&
        std::max(r.y, clip.y) < std::min(r.get_bottom(), clip.get_bottom()))
      child.display(gc);
  }
}

void PrimitiveContainer::invalidate_children_bounds() {
  // Only children visible now are invalidated; one hidden since the last change is skipped here.
  for (const PrimitivePtrOrder& entry : _children)
    if (entry.use_primitive()->is_visible()) entry.use_primitive()->invalidate_bounds();
}

void PrimitiveContainer::push_mark(GraphicContext& gc) {
  // typeid of *this gives the dynamic type, such as Layer or LayerClip, rather than
  // PrimitiveContainer.
  if (_has_mark) gc.push_mark(typeid(*this), _mark);
}

std::list<PrimitivePtrOrder>::iterator PrimitiveContainer::find(const Primitive& child) {
  return std::find_if(_children.begin(), _children.end(),
                      [&](const PrimitivePtrOrder& entry) { return entry.use_primitive() == &child; });
}

void PrimitiveContainer::enter_animator() {
  // The flag keeps the container from being added to or removed from the animator twice.
  if (_in_animator) return;
  Animator::use_instance().add(*this);
  _in_animator = true;
}

void PrimitiveContainer::leave_animator() {
  if (!_in_animator) return;
  Animator::use_instance().remove(*this);
  _in_animator = false;
}

}  // namespace nuv::dravo
