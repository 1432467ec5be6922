// Retained primitives played on the test's own thread: a drawing view stand-in
// at the root that writes down the dirty rectangles it is given (clipped to
// its size, empty ones dropped, as a window's view does), a sized primitive
// that logs its life and its drawing, and a drawing context over a recording
// device context.
#pragma once

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "nuv/dravo/Animator.h"
#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/dravo/GraphicContext.h"
#include "nuv/dravo/Layer.h"
#include "nuv/dravo/Primitive.h"
#include "nuv/dravo/Sizable.h"
#include "nuv/dravo/private/TransactionMaster.h"
#include "nuv/ulix/Clock.h"
#include "recording_context.h"

namespace dravo_test {

// What happened to the logged primitives, in order.
inline std::vector<std::string>& events() {
  static std::vector<std::string> log;
  return log;
}

// The root's parent: takes every invalidation that reaches the top.
class FakeView : public nuv::dravo::Primitive {
 public:
  explicit FakeView(const nuv::wexa::Size& size) : _size(size) {}
  void invalidate(const nuv::wexa::Rect& area, const nuv::wexa::Rect& margin) override {
    nuv::wexa::Rect r = area;
    r.grow(margin);
    r &= nuv::wexa::Rect(nuv::wexa::Point(0, 0), _size);
    if (!r.is_empty()) dirty.push_back(r);
  }
  std::vector<nuv::wexa::Rect> dirty;

 private:
  nuv::wexa::Size _size;
};

// A sized primitive that logs its creation, drawing and deletion under its
// name; when drawn it also keeps the device clip it saw.
class Box : public nuv::dravo::Sizable {
 public:
  explicit Box(const char* name) { set_name(name); }
  ~Box() override { events().push_back(std::string("deleted ") + get_name()); }
  void on_created() override { events().push_back(std::string("created ") + get_name()); }
  void pre_delete() override { events().push_back(std::string("pre_delete ") + get_name()); }
  void display(nuv::dravo::GraphicContext& gc) override {
    events().push_back(std::string("drawn ") + get_name());
    seen_clip = gc.get().get_clip();
    marks = gc.use_mark_stack().get_entries();
  }
  nuv::wexa::Rect seen_clip;
  std::vector<nuv::dravo::MarkEntry> marks;
};

// The render side played by the test: the transaction master and the
// animator on a drawing clock that the test moves, each frame after
// committing what the test recorded. A view of 200 x 100 with a root layer
// linked to it, both applied. The boxes the fixture makes are owned as a real
// owner would and let go at the end, so that every primitive is deleted by the
// render side. Fixtures start it in SetUp and stop it in TearDown.
class RetainedStage {
 public:
  void start_stage() {
    nuv::dravo::TransactionMaster::use_instance().start();
    nuv::dravo::Animator::use_instance().start();
    nuv::ulix::Clock::use_instance().start(0.0);
    events().clear();
    _root.reset(new nuv::dravo::Layer);
    root = _root.get();
    step();
    root->add_parent(view);
  }
  void stop_stage() {
    root->remove_parent(view);
    _owned.clear();
    _root.reset();
    step();
    nuv::dravo::Animator::use_instance().stop();
    nuv::dravo::TransactionMaster::use_instance().stop();
  }

  // One frame a tenth of a second after the last: what was recorded is
  // committed, applied, then animated.
  void step() {
    nuv::dravo::TransactionMaster::use_instance().commit();
    nuv::ulix::Clock::use_instance().tick(_time += 0.1);
  }
  double now() const { return _time; }

  // A box of the size at the position, pushed into the container, applied;
  // the invalidations so far forgotten.
  Box* add_box(nuv::dravo::PrimitiveContainer& parent, const char* name, const nuv::wexa::Rect& r) {
    Box* box = own(new Box(name));
    box->_size.set(r.get_size());
    box->_position.set(r.get_origin());
    parent.push_back(*box);
    step();
    view.dirty.clear();
    events().clear();
    return box;
  }

  // Held by the fixture until the end.
  template <class T>
  T* own(T* primitive) {
    _owned.emplace_back(primitive);
    return primitive;
  }
  // As its owner lets it go: it leaves its parents and is released.
  void let_go(nuv::dravo::Primitive* primitive) {
    for (auto& owned : _owned)
      if (owned.get() == primitive) owned.reset();
  }

  // The root drawn once through a context over a device clipped to `clip`.
  void draw(const nuv::wexa::Rect& clip) {
    RecordingContext device(clip);
    nuv::dravo::GraphicContext gc(device);
    root->display(gc);
  }

  bool drawn(const char* name) const {
    for (const auto& e : events())
      if (e == std::string("drawn ") + name) return true;
    return false;
  }

  FakeView view{nuv::wexa::Size(200, 100)};
  nuv::dravo::Layer* root = nullptr;

 private:
  std::list<nuv::dravo::AutoPrimPtr<nuv::dravo::Primitive>> _owned;
  nuv::dravo::AutoPrimPtr<nuv::dravo::Layer> _root;
  double _time = 0;
};

class RetainedTest : public ::testing::Test, public RetainedStage {
 protected:
  void SetUp() override { start_stage(); }
  void TearDown() override { stop_stage(); }
};

}  // namespace dravo_test
