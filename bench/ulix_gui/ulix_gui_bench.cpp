// Input through the frame tree: one pointer move through a view whose tree
// holds 500 frames, 10 of which want moves (goal: at most 50 µs a move).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/EventDispatcherStandard.h"
#include "nuv/ulix/View.h"

namespace ulix = nuv::ulix;
namespace wexa = nuv::wexa;

namespace {

// A frame that counts the pointer moves delivered to it: the constructor hooks on_move into its
// own mouse dispatcher and registers that dispatcher with the frame.
class Hover : public ulix::Frame {
 public:
  Hover() : Frame("hover"), _dispatcher(*this) {
    _dispatcher.use_mouse().set_move_handler(1, &Hover::on_move);
    add_event_dispatcher(_dispatcher);
  }
  // Unregisters the dispatcher in the body, while the member still exists, so the frame holds no
  // reference to it once members are destroyed.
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
      // A leaf becomes a Hover when its overall index is a multiple of 48, which happens only for
      // l == 0 in even groups (0, 48, …, 432), giving exactly 10 of the 480 leaves.
      ulix::Frame* leaf = (g * LEAVES + l) % 48 == 0 && hovers < 10 ? new Hover : new ulix::Frame("leaf");
      if (dynamic_cast<Hover*>(leaf)) ++hovers;
      // Six columns of 16 and four rows of 24 fill 96 by 96 of each 100 by 100 group; the groups
      // form a 5 by 4 grid covering 500 by 400.
      leaf->set_origin(wexa::Point(float(l % 6) * 16, float(l / 6) * 24));
      leaf->set_size(wexa::Size(16, 24));
      (*group)->push_back(*leaf);
      frames.push_back(std::make_unique<ulix::AutoFramePtr<ulix::Frame>>(leaf));
    }
    frames.push_back(std::move(group));
  }
  // Runs once outside the timed loop, so its cost is not measured.
  view.process_postponed();
  float x = 0;
  for (auto _ : state) {
    // x steps 0, 7, …, 497, 504 and then wraps to 0, so y = 0.7x stays below 400 and the path
    // crosses the grid diagonally; the second point, (7, 4.9), equals each step's change.
    x = x >= 499 ? 0 : x + 7;
    view.mouse_moved(wexa::Point(x, x * 0.7f), wexa::Point(7, 4.9f));
  }
  state.counters["hover_frames"] = hovers;
  // The holders are released here, while view is still alive.
  frames.clear();
}
BENCHMARK(BM_PointerMoveThrough500Frames);

}  // namespace

BENCHMARK_MAIN();
