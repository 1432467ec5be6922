// What retained primitives draw on, on the render thread: a wrapper around
// the device context (nuv::ulix::GraphicContextInterface) that adds a stack
// of affine transforms for the primitive tree, with each state's pixel size
// cached, and the mark and aspect stacks that follow save and restore.
// Drawing stays in device-aligned calls: a primitive maps its geometry
// through the transform and hands it to the wrapped context.
//
//   GraphicContext gc(device_gc);
//   gc.save();
//   gc.translate(10, 20);
//   gc.scale(2, 2);
//   wexa::Quad q(wexa::Rect(0, 0, 5, 5));
//   gc.apply(q, true);                    // device units, whole pixels
//   gc.get().fill_quad(q);
//   gc.restore();
//
// The drawing view makes one per dirty rectangle; it is never shared.
#pragma once

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "nuv/dravo/AspectStack.h"
#include "nuv/dravo/GraphicState.h"
#include "nuv/dravo/MarkStack.h"
#include "nuv/wexa/AffineTransform.h"

namespace nuv::ulix {
class GraphicContextInterface;
}

namespace nuv::dravo {

class GraphicContext {
 public:
  explicit GraphicContext(ulix::GraphicContextInterface& gc);
  GraphicContext(const GraphicContext&) = delete;
  // States and both stacks; the wrapped context stays.
  GraphicContext& operator=(const GraphicContext& other);
  virtual ~GraphicContext() = default;

  ulix::GraphicContextInterface& get() const { return *_gc; }

  // Paired: a restore without its save keeps the base state.
  void save();
  void restore();
  // One default state, empty stacks.
  void reset();

  void translate(float dx, float dy);
  void scale(float sx, float sy);
  void rotate(float turns);
  void save_and_translate(float& old_tx, float& old_ty, float dx, float dy);
  void set_translation(float tx, float ty);
  void set_identity();

  // User units to the wrapped context's units; `round` puts the result on
  // whole pixels.
  void apply(wexa::Point& p, bool round) const;
  void apply(wexa::Rect& r, bool round) const;
  void apply(wexa::Quad& q, bool round) const;
  void apply_vector(wexa::Size& s, bool round) const;
  // And back.
  void apply_inverse(wexa::Point& p, bool round) const;
  void apply_inverse(wexa::Rect& r, bool round) const;
  void apply_inverse(wexa::Quad& q, bool round) const;
  void apply_inverse_vector(wexa::Size& s, bool round) const;

  const wexa::AffineTransform& get_transform() const { return _states.back().transform; }

  // The lengths in user units of one device pixel along the user axes.
  void get_scale(float& sx, float& sy);

  // A mark at the current save depth.
  void push_mark(const std::type_info& type, int32_t value) { _marks.push(type, value); }

  const MarkStack& use_mark_stack() const { return _marks; }
  const AspectStack& use_aspect_stack() const { return _aspects; }
  std::size_t get_depth() const { return _states.size(); }

 private:
  GraphicState& current() { return _states.back(); }

  ulix::GraphicContextInterface* _gc;
  std::vector<GraphicState> _states;
  AspectStack _aspects;
  MarkStack _marks;
};

}  // namespace nuv::dravo
