// One frame of each installer page with the whole window dirty, drawn by
// the render thread on the software device: each page is built by the
// Engine's requests as the install scripts make it, on the real widgets,
// then the window is invalidated whole and the drawing of the frame that
// follows is timed (the view's drawer, wrapped; the present after it is
// not counted). Goal: at most 4 ms a frame, the licence page included,
// whose 395 x 1316 picture is uploaded at every display.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "WidgetWindow.h"
#include "nuv/ulix/Primitive.h"
#include "nuv/ulix/View.h"
#include "nuv/ulix/VideoThread.h"
#include "nuv/wexa/BundleView.h"
#include "widget_session.h"

namespace {

namespace fs = std::filesystem;
using nuv::pinst::Engine;

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The window's drawer, timed.
class TimedDrawer : public nuv::ulix::Primitive {
 public:
  explicit TimedDrawer(nuv::ulix::Primitive& inner) : _inner(inner) {}
  void display(nuv::ulix::GraphicContextInterface& gc) override {
    const double t0 = wall_seconds();
    _inner.display(gc);
    last_s.store(wall_seconds() - t0);
    frames.fetch_add(1);
  }
  void invalidate_all() override { _inner.invalidate_all(); }
  std::atomic<double> last_s{0};
  std::atomic<int> frames{0};

 private:
  nuv::ulix::Primitive& _inner;
};

// GUI thread: the whole window dirty at the next frame.
void invalidate_whole(nuv::ulix::View& view) {
  nuv::ulix::VideoThread::use_instance().invalidate(view, nuv::wexa::Rect(nuv::wexa::Point(0, 0), view.get_size()));
}

// The pages as the install scripts build them; `background` is the window's
// picture (id 2).
const std::vector<std::pair<const char*, std::function<void(Engine&)>>>& pages() {
  static const std::vector<std::pair<const char*, std::function<void(Engine&)>>> all = {
      {"welcome",
       [](Engine& e) {
         e.api_gui_create_text_label(21, 15, 400, 50, "Velbrin 64", "TarvelBrantis", 48);
         e.api_gui_create_click_zone(0, 0, 500, 350);
       }},
      {"licence",
       [](Engine& e) {
         e.api_gui_create_scroll_image("rsrc://nuv.license", "rsrc://nuv.scroll.handle", 49, 41, 402, 217, 7, 2, 2, 3,
                                       3);
         e.api_gui_create_button("rsrc://nuv.accept", 374, 276);
         e.api_gui_create_button("rsrc://nuv.not.accept", 374, 309);
         e.api_gui_set_image(2, "rsrc://nuv.license.back");
       }},
      {"folder",
       [](Engine& e) {
         e.api_gui_create_button("rsrc://nuv.next", 374, 296);
         e.api_gui_create_button("rsrc://nuv.cancel", 247, 296);
         e.api_gui_create_button("rsrc://nuv.select", 374, 191);
         const int input = e.api_gui_create_text_input("rsrc://nuv.text", 1, 1, 1, 1, 56, 193, 300, 19, "Cousine", 14);
         e.api_gui_set_image(2, "rsrc://nuv.path.vst.back");
         e.api_gui_set_text(input, "C:\\Program Files");
       }},
      {"install",
       [](Engine& e) {
         e.api_gui_create_progress("rsrc://nuv.progress", 2, 5, 45, 5, 75, 206, 350, 11);
         e.api_gui_set_image(2, "rsrc://nuv.install.back");
         e.notify_progress(0.4f);
       }},
      {"end",
       [](Engine& e) {
         const int bar = e.api_gui_create_progress("rsrc://nuv.progress", 2, 5, 45, 5, 75, 206, 350, 11);
         e.notify_progress(1.0f);
         e.api_gui_set_image(2, "rsrc://nuv.end.back");
         e.api_gui_create_button("rsrc://nuv.quit", 374, 296);
         e.api_gui_progress_stop_glowing(bar);
       }},
  };
  return all;
}

void BM_PageFrameWholeWindowDirty(benchmark::State& state) {
  const auto& page = pages()[static_cast<size_t>(state.range(0))];
  state.SetLabel(page.first);
  pinst_test::WidgetSession session(600.0);
  double total_s = 0;
  bool failed = false;
  const bool ran = session.run([&](Engine& e) {
    e.api_gui_create_window("Installer", 500, 350);
    e.api_gui_create_image("rsrc://nuv.welcome", 0, 0);
    page.second(e);
    e.api_gui_synchronize();
    session.settle();
    nuv::ulix::View* view = nullptr;
    nuv::ulix::Primitive* inner = nullptr;
    std::unique_ptr<TimedDrawer> timed;
    session.on_gui([&] {
      nuv::pinst::WidgetWindow* window = session.current_window();
      if (!window || !window->get_bundle_view()) return;
      view = &window->get_bundle_view()->get_view();
      inner = view->get_drawer();
      if (inner) {
        timed = std::make_unique<TimedDrawer>(*inner);
        view->set_drawer(*timed);
      }
    });
    if (!view || !timed) {
      failed = true;
      return;
    }
    for (auto _ : state) {
      const int before = timed->frames.load();
      session.on_gui([&] { invalidate_whole(*view); });
      session.settle();
      if (timed->frames.load() == before) failed = true;
      const double s = timed->last_s.load();
      state.SetIterationTime(s);
      total_s += s;
    }
    // The window's own drawer again before the timed one goes; a frame
    // drawn after that no longer reaches it.
    session.on_gui([&] { view->set_drawer(*inner); });
    session.on_gui([&] { invalidate_whole(*view); });
    session.settle();
  });
  if (!ran || failed) state.SkipWithError(("the page was not drawn: " + session.error()).c_str());
  const double n = static_cast<double>(state.iterations());
  state.counters["frame_ms"] = n > 0 ? total_s / n * 1e3 : 0.0;
}
BENCHMARK(BM_PageFrameWholeWindowDirty)->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (fs::temp_directory_path() / "velbrin-world-XXXXXX").string();
  char* world = mkdtemp(pattern.data());
  if (!world) return 2;
  setenv("VELBRIN_WORLD", world, 1);
  setenv("VELBRIN_HEADLESS", "1", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(world, ignored);
  // The render thread stops before the process's static objects go: its
  // frames reach singletons (the reliable timer, the run loop manager) that
  // the exit deletes.
  nuv::ulix::VideoThread::use_instance().stop();
  return 0;
}
