/*
 * Each GUI-thread call pushes a record that names this primitive as its target, and the record
 * functions cast the target back to run the render-side step. Deletion happens only through
 * delete_if_released, which the render side of release and every container that drops the
 * primitive call. Invalidation climbs from child to parent, and each level moves the area by its
 * own position.
 */
#include "nuv/dravo/Primitive.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "nuv/dravo/PrimitiveContainer.h"
#include "nuv/dravo/TransitionFunction.h"
#include "nuv/dravo/private/TransactionMaster.h"

namespace nuv::dravo {

namespace {

Primitive& self(void* target) { return *static_cast<Primitive*>(target); }

void record_created(void* target, std::uint32_t, void*) { self(target).on_created(); }

void record_release(void* target, std::uint32_t, void*) { self(target).proc_release(); }

}  // namespace

// The record functions that reach private members.
struct PrimitiveRecords {
  static void remove_from_parents(void* target, std::uint32_t, void* payload) {
    self(target).proc_remove_from_parents(*static_cast<const bool*>(payload));
  }
};

namespace {

std::atomic<long> g_nbr_primitives_alive{0};

}  // namespace

long Primitive::get_nbr_alive() { return g_nbr_primitives_alive.load(); }

Primitive::Primitive()
    : _visible(this, &Primitive::on_visible_changed),
      _position(this, &Primitive::invalidate_bounds, &Primitive::invalidate_bounds),
      _linger(this, &Primitive::on_linger_changed) {
  TransactionMaster::use_transaction().push(&record_created, this);
  _visible.set(true);
  _position.set(wexa::Point(0, 0));
  ++g_nbr_primitives_alive;
}

Primitive::~Primitive() { --g_nbr_primitives_alive; }

void Primitive::post_clear_key_frames() {
  for (Animatable* property : _properties)
    if (property) property->post_clear_key_frames();
}

void Primitive::display(GraphicContext&) {}

void Primitive::invalidate(const wexa::Rect& area, const wexa::Rect& margin) {
  if (!is_visible() && !was_visible()) return;
  // Example: area (0, 0, 10, 10) at position (5, 5) reaches each parent as (5, 5, 10, 10).
  const wexa::Rect moved = area + _position.get_current();
  for (Primitive* parent : _parents) parent->invalidate(moved, margin);
}

void Primitive::clear_key_frames() {
  for (Animatable* property : _properties)
    if (property) property->clear_key_frames();
}

bool Primitive::is_animating() const {
  return std::any_of(_properties.begin(), _properties.end(),
                     [](const Animatable* property) { return property && property->is_animating(); });
}

void Primitive::release() { TransactionMaster::use_transaction().push(&record_release, this); }

void Primitive::invalidate_bounds() {
  if (is_visible() || was_visible()) invalidate(_bounds, _margin);
}

void Primitive::remove_from_parents() {
  TransactionMaster::use_transaction().push_payload(&PrimitiveRecords::remove_from_parents, this, false);
}

void Primitive::remove_from_parents_now() {
  TransactionMaster::use_transaction().push_payload(&PrimitiveRecords::remove_from_parents, this, true);
}

// Drops earlier key frames of _linger, then a step to true at the end of the given time keeps
// _linger, and so the primitive, animating until then.
void Primitive::linger(double seconds) {
  _linger.post_clear_key_frames();
  _linger.start_transition(true, seconds, transition_step_end);
}

void Primitive::add_parent(Primitive& parent) {
  // The parent is listed before the invalidation so that it receives it.
  _parents.push_back(&parent);
  invalidate_bounds();
  notify_parent_added(parent);
}

void Primitive::remove_parent(Primitive& parent) {
  // Invalidates while the parent is still listed, so the area being left is redrawn there; only
  // the first matching entry is erased.
  notify_parent_removed(parent);
  invalidate_bounds();
  auto it = std::find(_parents.begin(), _parents.end(), &parent);
  if (it != _parents.end()) _parents.erase(it);
}

void Primitive::set_bounds(const wexa::Rect& bounds, const wexa::Rect& margin) {
  // An unbounded primitive becomes bounded again even with equal values. Example: moving bounds
  // from (0, 0, 10, 10) to (5, 0, 10, 10) invalidates both rectangles, what is left and what is
  // newly covered.
  if (bounds == _bounds && margin == _margin && _bounded) return;
  if (is_visible()) {
    invalidate(_bounds, _margin);
    invalidate(bounds, margin);
  }
  _bounds = bounds;
  _margin = margin;
  _bounded = true;
}

void Primitive::proc_release() {
  _released = true;
  delete_if_released();
}

bool Primitive::delete_if_released() {
  // Any one of these keeps the primitive alive: not released, still parented, still counted by a
  // container entry, or in the middle of proc_remove_from_parents.
  if (!_released || !_parents.empty() || _nbr_entries != 0 || _leaving_parents) return false;
  destroy();
  return true;
}

void Primitive::register_animatable(Animatable* property) { _properties.push_back(property); }

void Primitive::unregister_animatable(Animatable* property) {
  std::replace(_properties.begin(), _properties.end(), property, static_cast<Animatable*>(nullptr));
}

void Primitive::on_visible_changed() {
  // A change that leaves visibility as it was, such as setting true again, invalidates nothing.
  if (is_visible() != was_visible()) invalidate_bounds();
}

void Primitive::proc_remove_from_parents(bool now) {
  // A container that drops this primitive must not delete it while the walk
  // still needs it; the walk deletes it at its end when that is due.
  _leaving_parents = true;
  try {
    std::size_t i = 0;
    // A parent that drops this primitive removes itself from _parents, so the index stays where it
    // is. The index advances only when the list is unchanged, as with a non-container parent or a
    // pending erase.
    while (i < _parents.size()) {
      Primitive* parent = _parents[i];
      const std::size_t before = _parents.size();
      // The drawing view that holds a root layer is no container: it lets
      // the layer go itself.
      if (auto* container = dynamic_cast<PrimitiveContainer*>(parent)) container->proc_erase(*this, now);
      if (_parents.size() == before) ++i;
    }
  } catch (...) {
    _leaving_parents = false;
    throw;
  }
  _leaving_parents = false;
  delete_if_released();
}

void Primitive::destroy() {
  clear_key_frames();
  pre_delete();
  delete this;
}

}  // namespace nuv::dravo
