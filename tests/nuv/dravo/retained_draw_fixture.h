// Retained primitives drawn on the software device: the render side played by
// the test (RetainedStage) over a window's back buffer (DrawTest), with the
// primitives placed in the root layer and the root drawn in one frame.
#pragma once

#include "draw_fixture.h"
#include "retained_fixture.h"

namespace dravo_test {

class RetainedDrawTest : public DrawTest, public RetainedStage {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    start_stage();
  }
  void TearDown() override {
    stop_stage();
    DrawTest::TearDown();
  }

  using DrawTest::draw;

  // Owned by the fixture, placed in the root layer and applied; the
  // invalidations so far forgotten. Placed through Primitive: a primitive may
  // hide its `_position` behind one of its own.
  template <class P>
  P* place(P* primitive, const nuv::wexa::Point& at) {
    own(primitive);
    static_cast<nuv::dravo::Primitive*>(primitive)->_position.set(at);
    root->push_back(*primitive);
    step();
    view.dirty.clear();
    return primitive;
  }

  // The root layer drawn in one frame.
  void render() {
    draw([&](nuv::dravo::GraphicContext& context) { root->display(context); });
  }
};

}  // namespace dravo_test
