// The base of everything the retained layer draws: a node that lives on two
// threads. The GUI thread creates it, changes its key-framed properties and
// releases it, and every such step is a record of the current transaction.
// The render thread applies those records, draws the primitive in its own
// coordinates, animates it and finally deletes it.
//
// Render-side state: the values in force of the properties, a bounding
// rectangle with a margin in device pixels (used to cull drawing and to
// invalidate what the primitive covers), the containers that list it and the
// number of their entries. A change of what a primitive draws invalidates its
// area in every parent, up to the drawing view; a primitive just hidden still
// invalidates the area it covered.
//
//   auto* dot = new Dot;                        // GUI thread; records its creation
//   layer.push_back(*dot);
//   dot->_position = wexa::Point(10, 10);       // in force at the next frame
//   dot->remove_from_parents();                 // then, as AutoPrimPtr does:
//   dot->release();                             // deleted on the render thread
//
// Concrete primitives add properties through mixins that derive virtually
// from Primitive (Sizable, and the opacity, colour ... mixins), so one
// primitive holds one Primitive. Primitives are always made with new: the
// render thread deletes them. The GUI thread never reads render-side values.
#pragma once

#include <vector>

#include "nuv/dravo/Animatable.h"
#include "nuv/dravo/TypeBool.h"
#include "nuv/dravo/TypePoint.h"
#include "nuv/wexa/Rect.h"

namespace nuv::dravo {

class GraphicContext;

class Primitive {
 public:
  // GUI thread: records the creation (on_created on the render thread) and
  // the immediate values visible and (0, 0).
  Primitive();
  Primitive(const Primitive&) = delete;
  Primitive& operator=(const Primitive&) = delete;

  // GUI thread: records the clearing of every property's key frames.
  virtual void post_clear_key_frames();
  // Render thread: when the creation record is applied.
  virtual void on_created() {}
  // Render thread: just before the primitive is deleted.
  virtual void pre_delete() {}
  // Render thread: draws in the primitive's own coordinates.
  virtual void display(GraphicContext& gc);
  // Render thread: while visible (now or before the last change), passes the
  // area moved by the position to every parent.
  virtual void invalidate(const wexa::Rect& area, const wexa::Rect& margin);
  virtual void clear_key_frames();
  virtual bool is_animating() const;
  virtual bool is_visible() const { return _visible.get_current(); }
  virtual bool was_visible() const { return _visible.get_previous(); }
  // GUI thread: records the release. The render thread deletes the
  // primitive once no container lists it any more.
  virtual void release();
  // Leaves containers and the animator alone: deletion goes through
  // release.
  virtual ~Primitive();
  // Primitives alive in the process, on either side (for leak checks).
  static long get_nbr_alive();
  // Render thread: invalidates the bounds with their margin.
  virtual void invalidate_bounds();
  virtual void notify_parent_added(Primitive& /*parent*/) {}
  virtual void notify_parent_removed(Primitive& /*parent*/) {}

  // --- GUI thread.

  // Every parent container erases this primitive; without "now" one that is
  // animating stays drawn in a container until its key frames end.
  void remove_from_parents();
  void remove_from_parents_now();
  // Keeps the primitive animating, and so drawn by a container that erases
  // it without "now", for the given time.
  void linger(double seconds);
  void set_name(const char* name) { _name = name; }
  const char* get_name() const { return _name; }

  // --- Render thread.

  void add_parent(Primitive& parent);
  void remove_parent(Primitive& parent);
  const std::vector<Primitive*>& get_parents() const { return _parents; }
  // Invalidates the old and the new area when visible.
  void set_bounds(const wexa::Rect& bounds, const wexa::Rect& margin);
  const wexa::Rect& get_bounds() const { return _bounds; }
  const wexa::Rect& get_margin() const { return _margin; }
  bool is_bounded() const { return _bounded; }
  void set_unbounded() { _bounded = false; }
  bool is_released() const { return _released; }

  // The render side of release: released, and deleted now when no container
  // lists it.
  void proc_release();
  // Deletes a released primitive that no container lists any more; answers
  // whether it did. Containers call it after dropping their entry.
  bool delete_if_released();

  // Container entries that refer to this primitive (PrimitivePtrOrder).
  void add_entry() { ++_nbr_entries; }
  void remove_entry() { --_nbr_entries; }
  int get_nbr_entries() const { return _nbr_entries; }

  // Property constructors and destructors.
  void register_animatable(Animatable* property);
  void unregister_animatable(Animatable* property);

 private:
  std::vector<Animatable*> _properties;

 public:
  TypeBool<Primitive> _visible;
  // The origin of the primitive's coordinates in its parents'.
  TypePoint<Primitive> _position;

 private:
  friend struct PrimitiveRecords;

  void on_visible_changed();
  void on_linger_changed() {}
  // The render side of remove_from_parents.
  void proc_remove_from_parents(bool now);
  // The deletion steps: out of the animator, pre_delete, delete.
  void destroy();

  const char* _name = nullptr;
  bool _bounded = true;
  wexa::Rect _bounds;
  wexa::Rect _margin;
  bool _released = false;
  // Set while the primitive walks its parents, which may drop it.
  bool _leaving_parents = false;
  std::vector<Primitive*> _parents;

 public:
  TypeBool<Primitive> _linger;

 private:
  int _nbr_entries = 0;
};

}  // namespace nuv::dravo
