/*
 * Keeps a stack of graphic states for the primitive tree. save copies the top state and opens a
 * level in the aspect and mark stacks, and restore closes them again. Each transform call edits
 * only the top state. get_scale caches the user length of one device pixel per state and
 * recomputes it only after scale or set_identity has marked the state dirty.
 */
#include "nuv/dravo/GraphicContext.h"

#include "nuv/dravo/PrimitiveHelper.h"

namespace nuv::dravo {

// Starting with one default state means current and get_transform always have a top state to read.
GraphicContext::GraphicContext(ulix::GraphicContextInterface& gc) : _gc(&gc) { _states.emplace_back(); }

GraphicContext& GraphicContext::operator=(const GraphicContext& other) {
  if (this != &other) {
    _states = other._states;
    _aspects = other._aspects;
    _marks = other._marks;
  }
  return *this;
}

void GraphicContext::save() {
  _states.push_back(_states.back());
  _aspects.push_level();
  _marks.push_level();
}

void GraphicContext::restore() {
  // The base state is kept on an unpaired restore, while the aspect and mark stacks get their pop
  // either way.
  if (_states.size() > 1) _states.pop_back();
  _aspects.pop_level();
  _marks.pop_level();
}

void GraphicContext::reset() {
  _states.clear();
  _states.emplace_back();
  _aspects.reset();
  _marks.reset();
}

void GraphicContext::translate(float dx, float dy) { current().transform.translate(dx, dy); }

void GraphicContext::scale(float sx, float sy) {
  current().transform.scale(sx, sy);
  current().scale_dirty = true;
}

void GraphicContext::rotate(float turns) {
  if (turns != 0) current().transform.rotate(turns);
}

void GraphicContext::save_and_translate(float& old_tx, float& old_ty, float dx, float dy) {
  current().transform.save_and_translate(old_tx, old_ty, dx, dy);
}

void GraphicContext::set_translation(float tx, float ty) { current().transform.set_translation(tx, ty); }

void GraphicContext::set_identity() {
  current().transform.set_identity();
  // A scale made before would otherwise still be answered.
  current().scale_dirty = true;
}

void GraphicContext::apply(wexa::Point& p, bool round) const { get_transform().apply(p, round); }

void GraphicContext::apply(wexa::Rect& r, bool round) const {
  get_transform().apply(r);
  if (round) r.round();
}

void GraphicContext::apply(wexa::Quad& q, bool round) const { get_transform().apply(q, round); }

void GraphicContext::apply_vector(wexa::Size& s, bool round) const { get_transform().apply_vector(s, round); }

void GraphicContext::apply_inverse(wexa::Point& p, bool round) const { get_transform().apply_inverse(p, round); }

void GraphicContext::apply_inverse(wexa::Rect& r, bool round) const { get_transform().apply_inverse(r, round); }

void GraphicContext::apply_inverse(wexa::Quad& q, bool round) const { get_transform().apply_inverse(q, round); }

void GraphicContext::apply_inverse_vector(wexa::Size& s, bool round) const {
  get_transform().apply_inverse_vector(s, round);
}

void GraphicContext::get_scale(float& sx, float& sy) {
  GraphicState& state = current();
  if (state.scale_dirty) {
    // Maps both user unit axes to device units, and the inverse of each length is the user length
    // of one device pixel. For example, a scale of 2 maps (1, 0) to length 2, which gives 0.5.
    wexa::Size ux(1, 0);
    wexa::Size uy(0, 1);
    state.transform.apply_vector(ux, false);
    state.transform.apply_vector(uy, false);
    state.scale_x = PrimitiveHelper::inverse_length(ux);
    state.scale_y = PrimitiveHelper::inverse_length(uy);
    // Later calls reuse scale_x and scale_y until a change sets the flag again.
    state.scale_dirty = false;
  }
  sx = state.scale_x;
  sy = state.scale_y;
}

}  // namespace nuv::dravo
