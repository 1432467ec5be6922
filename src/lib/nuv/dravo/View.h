// The retained tree of one window: the window's drawer on the render thread
// and the parent of the tree's root layer. Each pass of the GUI run loop ends
// with this view committing what the pass recorded (after the widget layout,
// which runs at a lower priority).
//
//   auto* view = nuv::dravo::View::create(ulix_view);   // GUI thread
//   view->use_layer().push_back(*plane);
//   view->activate();                 // drawn from the next commit on
//   ...
//   view->deactivate();               // blocks until the render thread let go
//   delete view;
//
// Before activation and after deactivation the root layer has no parent:
// its invalidations reach no window.
#pragma once

#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/dravo/Layer.h"
#include "nuv/sys/ThreadSync.h"
#include "nuv/task/Observer.h"
#include "nuv/ulix/Primitive.h"

namespace nuv::ulix {
class View;
}

namespace nuv::dravo {

class View : public Primitive, public ulix::Primitive {
 public:
  // The observer's priority: after the widget layout (0).
  static constexpr float COMMIT_PRIORITY = 1000.0f;

  // GUI thread: registers as the view's drawer and commits at the end of
  // every GUI pass. The root layer is linked only by `activate`.
  explicit View(ulix::View& view);
  static View* create(ulix::View& view) { return new View(view); }
  ~View() override;

  Layer& use_layer() { return *_layer; }
  ulix::View& get_view() const { return _view; }

  // GUI thread: recorded; the next commit links the root layer, which
  // invalidates the whole content.
  void activate();
  // GUI thread: commits the detach of the root layer and waits, without
  // limit, until the render thread has applied it. Answers whether the wait
  // timed out (never, in practice). The render thread must be running.
  bool deactivate();
  void commit();

  void post_clear_key_frames() override;

  // --- Render thread.
  void display(GraphicContext& gc) override;
  void invalidate(const wexa::Rect& area, const wexa::Rect& margin) override;
  void clear_key_frames() override;
  bool is_animating() const override;

  // The window's drawer.
  void display(ulix::GraphicContextInterface& gc) override;
  void invalidate_all() override;

 private:
  friend struct ViewRecords;

  void proc_activate();
  void proc_deactivate();

  ulix::View& _view;
  task::Observer _observer{"nuv.dravo.View"};
  sys::ThreadSync _sync;
  AutoPrimPtr<Layer> _layer;
  // Render thread: the root layer's parent is this view.
  bool _linked = false;
};

}  // namespace nuv::dravo
