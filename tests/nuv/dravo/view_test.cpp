// The drawing view and the bundle view on windows of the stand-in's desktop
// with the real render thread and GUI loop (see ../ulix/gui/view_fixture.h):
// what reaches the window before and after activation, the detach that
// deactivation waits for, one commit per pass shared by several views, the
// layout that precedes the commit, and the planes of a bundle view.
#include <memory>
#include <mutex>

#include "../ulix/gui/view_fixture.h"
#include "nuv/dravo/GraphicContext.h"
#include "nuv/dravo/Primitive.h"
#include "nuv/dravo/View.h"
#include "nuv/dravo/private/TransactionMaster.h"
#include "nuv/wexa/BundleView.h"
#include "nuv/wexa/WidgetEmbedderBase.h"
#include "nuv/wexa/WidgetLayoutManager.h"

namespace view_test {
namespace {

namespace dravo = nuv::dravo;

// Covers (0, 0, 64, 48) and writes down the clip of every drawing.
class Probe : public dravo::Primitive {
 public:
  void on_created() override { set_bounds(wexa::Rect(0, 0, 64, 48), wexa::Rect()); }
  void display(dravo::GraphicContext& gc) override {
    std::lock_guard<std::mutex> lock(_mutex);
    _clips.push_back(gc.get().get_clip());
  }
  std::vector<wexa::Rect> take_clips() {
    std::lock_guard<std::mutex> lock(_mutex);
    return std::exchange(_clips, {});
  }

 private:
  std::mutex _mutex;
  std::vector<wexa::Rect> _clips;
};

class DrawingView : public ViewTest {
 protected:
  void TearDown() override {
    for (auto& v : drawing) {
      v->deactivate();
      video.deactivate(v->get_view());
    }
    drawing.clear();
    probe.reset();
    // The releases recorded above reach the render thread.
    pump();
    frame();
    views.clear();
    second_window.reset();
    ViewTest::TearDown();
  }
  dravo::View& make(ulix::View& view) {
    drawing.emplace_back(dravo::View::create(view));
    return *drawing.back();
  }
  void redraw_all(ulix::View& view) {
    video.invalidate(view, wexa::Rect(0, 0, 1000, 1000));
    frame();
  }
  // The held frame ends without the tokens queued meanwhile; the next one
  // applies them.
  void release_gate() {
    gate.release();
    frame();
    frame();
  }
  unsigned free_tokens() { return dravo::TransactionMaster::use_instance().get_nbr_free_tokens(); }

  std::unique_ptr<ulix::Window> second_window;
  std::vector<std::unique_ptr<dravo::View>> drawing;
  dravo::AutoPrimPtr<Probe> probe{new Probe};
};

TEST_F(DrawingView, NothingReachesTheWindowBeforeActivationWhichRedrawsTheWholeContent) {
  ulix::View& window_view = open(64, 48);
  dravo::View& view = make(window_view);
  view.use_layer().push_back(*probe);
  pump();
  frame();
  redraw_all(window_view);
  EXPECT_TRUE(probe->take_clips().empty());

  view.activate();
  frame();
  EXPECT_TRUE(probe->take_clips().empty()) << "activation waits for the pass's commit";
  pump();
  frame();
  EXPECT_EQ(probe->take_clips(), std::vector<wexa::Rect>{wexa::Rect(0, 0, 64, 48)});
}

TEST_F(DrawingView, DeactivateReturnsWithTheRootEmptiedAndDetached) {
  ulix::View& window_view = open(64, 48);
  dravo::View& view = make(window_view);
  auto* held = new Probe;
  dravo::AutoPrimPtr<Probe> owner(held);
  view.use_layer().push_back(*probe);
  view.use_layer().push_back(*held);
  view.activate();
  pump();
  frame();
  ASSERT_EQ(view.use_layer().get_children().size(), 2u);

  EXPECT_FALSE(view.deactivate());
  // Render-side state, handed over by the wait.
  EXPECT_TRUE(view.use_layer().get_children().empty());
  EXPECT_TRUE(view.use_layer().get_parents().empty());
  probe->take_clips();
  redraw_all(window_view);
  EXPECT_TRUE(probe->take_clips().empty());
  // A primitive that was below the root is not deleted by the detach: its
  // owner still lets it go.
  EXPECT_FALSE(held->is_released());
}

TEST_F(DrawingView, TwoViewsCommitEachPassAndTheSecondCommitFindsNothing) {
  ulix::View& first = open(64, 48);
  second_window = ulix::Window::create();
  second_window->set_size(wexa::Size(64, 48));
  ShowWindow(second_window->get_handle(), SW_SHOW);
  views.push_back(std::make_unique<ulix::View>(*second_window));
  pump();
  dravo::View& a = make(first);
  dravo::View& b = make(*views.back());
  a.activate();
  b.activate();
  pump();
  frame();

  // The render thread held before it applies anything: tokens stay queued.
  gate.hold();
  const unsigned before = free_tokens();
  b.use_layer().push_back(*probe);
  loop.process();
  EXPECT_TRUE(dravo::TransactionMaster::use_transaction().is_empty());
  EXPECT_EQ(free_tokens(), before - 1);
  loop.process();
  EXPECT_EQ(free_tokens(), before - 1) << "a pass that recorded nothing commits nothing";
  release_gate();
  EXPECT_FALSE(probe->take_clips().empty());
}

// Asks for layout and, when laid out, records a change for the drawing view.
class Embedder : public nuv::wexa::WidgetEmbedderBase {
 public:
  explicit Embedder(dravo::Layer& layer, Probe& probe) : _layer(layer), _probe(probe) {}
  void process_layout() override {
    ++nbr_layouts;
    _layer.push_back(_probe);
  }
  void get_layout_bounds(wexa::Rect&) override {}
  void get_layout_margin(wexa::Rect&) override {}
  void do_set_origin(const wexa::Point&, double, dravo::TransitionFunction) override {}
  void do_set_size(const wexa::Size&, double, dravo::TransitionFunction) override {}
  bool do_set_enabled(bool) override { return true; }
  bool do_set_visible(bool) override { return true; }
  void do_set_frame_enabled(bool) override {}
  int nbr_layouts = 0;

 private:
  dravo::Layer& _layer;
  Probe& _probe;
};

TEST_F(DrawingView, LayoutRunsOnceBeforeTheCommitOfTheSamePass) {
  auto& manager = nuv::wexa::WidgetLayoutManager::use_instance();
  manager.start();
  ulix::View& window_view = open(64, 48);
  dravo::View& view = make(window_view);
  view.activate();
  pump();
  frame();

  Embedder embedder(view.use_layer(), *probe);
  gate.hold();
  const unsigned before = free_tokens();
  for (int i = 0; i < 3; ++i) embedder.invalidate_layout();
  loop.process();
  EXPECT_EQ(embedder.nbr_layouts, 1);
  // What the layout recorded went with this pass's commit.
  EXPECT_TRUE(dravo::TransactionMaster::use_transaction().is_empty());
  EXPECT_EQ(free_tokens(), before - 1);
  release_gate();
  EXPECT_EQ(probe->take_clips(), std::vector<wexa::Rect>{wexa::Rect(0, 0, 64, 48)});
  loop.process();
  EXPECT_EQ(embedder.nbr_layouts, 1);
  manager.stop();
}

// Writes down the size of every plane frame when the view says it resized.
class PlaneWatcher : public nuv::wexa::Bundle {
 public:
  explicit PlaneWatcher(nuv::wexa::BundleView& root) : Bundle("watcher"), _root(root) {
    add_handler<nuv::wexa::EventBundleView>(nuv::util::Delegate::bind<&PlaneWatcher::on_view>(this));
  }
  std::vector<wexa::Size> seen;

 private:
  void on_view(nuv::wexa::EventBundleView& e) {
    EXPECT_EQ(e.get_type(), 0);
    for (int i = 0; i < nuv::wexa::BundleView::NBR_PLANES; ++i) seen.push_back(_root.get_slot_frame(i)->get_size());
  }
  nuv::wexa::BundleView& _root;
};

class BundleViewTest : public ViewTest {};

TEST_F(BundleViewTest, FourPlanesSizedBeforeTheTreeHearsOfAResize) {
  ulix::View& window_view = open(64, 48);
  auto root = std::make_unique<nuv::wexa::BundleView>(window_view);
  ASSERT_EQ(root->get_nbr_slots(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(root->get_slot_frame(i)->get_name(), nuv::wexa::BundleView::PLANE_NAMES[i]);
    EXPECT_EQ(root->get_slot_frame(i)->get_size(), wexa::Size(64, 48));
  }
  PlaneWatcher watcher(*root);
  root->insert(watcher, nuv::wexa::BundleView::Plane_WORKSPACE);
  root->activate();
  pump();
  frame();
  auto* workspace = static_cast<dravo::Layer*>(root->get_slot_layer(0));
  EXPECT_TRUE(workspace->get_children().empty());
  EXPECT_EQ(root->get_drawing_view().use_layer().get_children().size(), 4u);

  window_view.set_size(wexa::Size(80, 60));
  EXPECT_EQ(watcher.seen, std::vector<wexa::Size>(4, wexa::Size(80, 60)));
  EXPECT_EQ(root->get_size(), wexa::Size(80, 60));

  EXPECT_FALSE(root->deactivate());
  EXPECT_TRUE(root->get_drawing_view().use_layer().get_children().empty());
  root.reset();
  EXPECT_FALSE(watcher.has_parent());
  pump();
  frame();
}

}  // namespace
}  // namespace view_test
