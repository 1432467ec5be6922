// Input through the frame tree: one pointer move through a view whose tree
// holds 500 frames, 10 of which want moves (goal: at most 50 µs a move).
// The render thread: its share of a processor while its one view has nothing
// to draw (goal: at most 2 %), and the time from a 500 x 350 view invalidated
// whole to the frame presented in its window (goal: within one display period
// plus the time the view's drawing takes).
#include <benchmark/benchmark.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "nuv/task/RunLoopGui.h"
#include "nuv/task/RunLoopManager.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/Color.h"
#include "nuv/ulix/EventDispatcherStandard.h"
#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/Primitive.h"
#include "nuv/ulix/VideoThread.h"
#include "nuv/ulix/View.h"
#include "nuv/ulix/win32/ViewImpl.h"
#include "win32_testing_d3d9.h"

namespace ulix = nuv::ulix;
namespace wexa = nuv::wexa;

namespace {

class Hover : public ulix::Frame {
 public:
  Hover() : Frame("hover"), _dispatcher(*this) {
    _dispatcher.use_mouse().set_move_handler(1, &Hover::on_move);
    add_event_dispatcher(_dispatcher);
  }
  ~Hover() override { remove_event_dispatcher(_dispatcher); }
  int _moves = 0;

 private:
  void on_move(ulix::Event&) { ++_moves; }
  ulix::EventDispatcherStandard<Hover> _dispatcher;
};

void BM_PointerMoveThrough500Frames(benchmark::State& state) {
  ulix::View view;
  std::vector<std::unique_ptr<ulix::AutoFramePtr<ulix::Frame>>> frames;
  constexpr int GROUPS = 20;
  constexpr int LEAVES = 24;  // 20 groups + 480 leaves = 500 frames
  int hovers = 0;
  for (int g = 0; g < GROUPS; ++g) {
    auto group = std::make_unique<ulix::AutoFramePtr<ulix::Frame>>(new ulix::Frame("group"));
    (*group)->set_origin(wexa::Point(float(g % 5) * 100, float(g / 5) * 100));
    (*group)->set_size(wexa::Size(100, 100));
    view.get_root().push_back(**group);
    for (int l = 0; l < LEAVES; ++l) {
      ulix::Frame* leaf = (g * LEAVES + l) % 48 == 0 && hovers < 10 ? new Hover : new ulix::Frame("leaf");
      if (dynamic_cast<Hover*>(leaf)) ++hovers;
      leaf->set_origin(wexa::Point(float(l % 6) * 16, float(l / 6) * 24));
      leaf->set_size(wexa::Size(16, 24));
      (*group)->push_back(*leaf);
      frames.push_back(std::make_unique<ulix::AutoFramePtr<ulix::Frame>>(leaf));
    }
    frames.push_back(std::move(group));
  }
  view.process_postponed();
  float x = 0;
  for (auto _ : state) {
    x = x >= 499 ? 0 : x + 7;
    view.mouse_moved(wexa::Point(x, x * 0.7f), wexa::Point(7, 4.9f));
  }
  state.counters["hover_frames"] = hovers;
  frames.clear();
}
BENCHMARK(BM_PointerMoveThrough500Frames);

// A view of 500 x 350 on a top-level window, with the render thread started
// once for the process (it cannot start twice).
class RenderedView {
 public:
  // Kept to the end: the render thread stops at exit with the view in it.
  static RenderedView& use() {
    static RenderedView* view = new RenderedView;
    return *view;
  }
  nuv::ulix::View& view() { return *_view; }
  HWND child() const { return _view->get_impl().get_hwnd(); }

 private:
  RenderedView() {
    nuv::task::RunLoopManager::use_instance().register_run_loop(&nuv::task::RunLoopGui::use_instance());
    ulix::VideoThread::use_instance().start();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BenchViewParent";
    RegisterClassExW(&wc);
    _parent = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP | WS_VISIBLE, 0, 0, 500, 350, nullptr, nullptr,
                              nullptr, nullptr);
    _view = std::make_unique<ulix::View>(_parent);
  }
  HWND _parent = nullptr;
  std::unique_ptr<ulix::View> _view;
};

double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The whole process is measured while this thread sleeps: an upper bound of
// the render thread's share.
void BM_IdleRenderThreadProcessorShare(benchmark::State& state) {
  RenderedView& rendered = RenderedView::use();
  rendered.view().clear_drawer();
  auto& video = ulix::VideoThread::use_instance();
  video.request_vbr();
  video.wait_vbr();
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double c0 = process_cpu_seconds(), w0 = wall_seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double c1 = process_cpu_seconds(), w1 = wall_seconds();
    cpu += c1 - c0;
    wall += w1 - w0;
    state.SetIterationTime(w1 - w0);
  }
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  state.counters["goal_percent"] = 2.0;
}
BENCHMARK(BM_IdleRenderThreadProcessorShare)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// Fills the view with rows of coloured cells, timing itself.
class CellDrawer : public ulix::Primitive {
 public:
  void display(ulix::GraphicContextInterface& gc) override {
    const double t0 = wall_seconds();
    gc.set_clear_color(ulix::Color(1.f, 1.f, 1.f, 1.f));
    gc.clear();
    for (int y = 0; y < 350; y += 10)
      for (int x = 0; x < 500; x += 10) {
        gc.set_fill_color(ulix::Color(1.f, float(x) / 500, float(y) / 350, 0.5f));
        gc.fill_rect(nuv::wexa::Rect(float(x), float(y), 9, 9));
      }
    _last_draw.store(wall_seconds() - t0);
  }
  void invalidate_all() override {}
  std::atomic<double> _last_draw{0};
};

void BM_WholeViewInvalidatedToPresented(benchmark::State& state) {
  RenderedView& rendered = RenderedView::use();
  CellDrawer drawer;
  rendered.view().set_drawer(drawer);
  auto& video = ulix::VideoThread::use_instance();
  const HWND child = rendered.child();
  const nuv::wexa::Rect whole(0, 0, 500, 350);
  double worst_latency = 0, worst_bound = 0, latency_sum = 0;
  int64_t count = 0, over = 0;
  for (auto _ : state) {
    const uint64_t before = win32test::d3d9::presented(child).presents;
    const double t0 = wall_seconds();
    video.invalidate(rendered.view(), whole);
    while (win32test::d3d9::presented(child).presents == before)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double latency = wall_seconds() - t0;
    state.SetIterationTime(latency);
    const double bound = video.get_frame_period() + drawer._last_draw.load();
    over += latency > bound;
    latency_sum += latency;
    worst_latency = std::max(worst_latency, latency);
    worst_bound = std::max(worst_bound, bound);
    ++count;
  }
  rendered.view().clear_drawer();
  video.request_vbr();
  video.wait_vbr();
  state.counters["mean_ms"] = 1000 * latency_sum / double(count);
  state.counters["worst_ms"] = 1000 * worst_latency;
  state.counters["period_plus_draw_ms"] = 1000 * worst_bound;
  state.counters["draw_ms"] = 1000 * drawer._last_draw.load();
  state.counters["over_bound"] = double(over);
}
BENCHMARK(BM_WholeViewInvalidatedToPresented)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
