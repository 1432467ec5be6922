// A container that draws its children only inside a key-framed rectangle of
// its own coordinates, and passes their invalidations up cut to it. Its
// bounds are that rectangle, so changing it invalidates the old and the new
// one.
//
//   LayerClip* view = new LayerClip;           // GUI thread
//   view->_clip_size = wexa::Size(200, 100);
//   view->push_back(*long_picture);            // seen through 200 x 100
#pragma once

#include "nuv/dravo/PrimitiveContainer.h"
#include "nuv/dravo/TypePoint.h"
#include "nuv/dravo/TypeSize.h"

namespace nuv::dravo {

class LayerClip : public PrimitiveContainer {
 public:
  LayerClip();
  ~LayerClip() override = default;

  void display(GraphicContext& gc) override;
  void invalidate(const wexa::Rect& area, const wexa::Rect& margin) override;

  // Render thread: the clip rectangle in force.
  wexa::Rect get_clip() const;

  TypePoint<LayerClip> _clip_origin;
  TypeSize<LayerClip> _clip_size;

 private:
  void clip_changed();

  bool _invalidating_clip = false;
};

}  // namespace nuv::dravo
