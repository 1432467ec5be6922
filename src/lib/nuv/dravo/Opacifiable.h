// A primitive with a key-framed opacity (0 to 1, linear, 1 at first). An
// opacity of 1/255 or less counts as not visible, for drawing and for
// invalidation alike, so fading across that threshold invalidates the area
// on the way in and on the way out.
//
//   class Dot : public Opacifiable { void display(GraphicContext& gc) override; };
//   dot->_opacity.start_transition(0.0f, 0.25, transition_ease_out);   // GUI thread
//   ...
//   void Dot::display(GraphicContext& gc) {                             // render thread
//     AutoOrigin origin(*this, gc);
//     AutoOpacity opacity(*this, gc);
//     ...
//   }
#pragma once

#include "nuv/dravo/Primitive.h"
#include "nuv/dravo/TypeFloat.h"

namespace nuv::ulix {
class GraphicContextInterface;
}

namespace nuv::dravo {

class Opacifiable : public virtual Primitive {
 public:
  // The largest opacity that draws nothing.
  static constexpr float INVISIBLE_OPACITY = 1.0f / 255.0f;

  // GUI thread: records an immediate opacity of 1.
  Opacifiable();
  ~Opacifiable() override = default;

  // Render thread: the change notice of the opacity.
  virtual void opacity_changed();
  bool is_visible() const override;
  bool was_visible() const override;

  // Render thread: the two steps of AutoOpacity. The opacity replaces the
  // context's alpha, and the alpha is 1 afterwards.
  void apply_opacity(ulix::GraphicContextInterface& gc) const;
  void restore_opacity(ulix::GraphicContextInterface& gc) const;

  TypeFloat<Opacifiable> _opacity;
};

}  // namespace nuv::dravo
