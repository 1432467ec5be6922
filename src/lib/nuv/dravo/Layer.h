// A container drawn at its own position, never culled. A change of its
// visibility or position invalidates the whole plane it lies in (the
// parents' clipping makes that the window); without the whole-plane flag
// it invalidates its children's bounds instead.
//
//   Layer* plane = new Layer;        // GUI thread
//   root.push_back(*plane);
//   plane->push_back(*picture);
#pragma once

#include "nuv/dravo/PrimitiveContainer.h"

namespace nuv::dravo {

class Layer : public PrimitiveContainer {
 public:
  Layer();
  ~Layer() override = default;

  void display(GraphicContext& gc) override;
  void invalidate_bounds() override;

  // Before the layer is first shown.
  void set_whole_plane(bool whole_plane) { _whole_plane = whole_plane; }

 private:
  bool _whole_plane = true;
};

}  // namespace nuv::dravo
