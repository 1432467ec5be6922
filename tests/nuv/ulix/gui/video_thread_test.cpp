// The render thread through its facade: start-up and shut-down hooks, the
// vertical-blank handshake, view registration and the frame period. Every
// wait is bounded by the test's own time limit (ctest), the handshakes
// themselves wait without one.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "nuv/dravo/Animator.h"
#include "nuv/sys/ThreadSync.h"
#include "nuv/ulix/Clock.h"
#include "nuv/ulix/ClockListener.h"
#include "nuv/ulix/VideoThread.h"
#include "nuv/ulix/View.h"
#include "nuv/ulix/Window.h"
#include "nuv/ulix/directx/ViewImplDirectX.h"
#include "nuv/ulix/win32/ViewImpl.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/task/RunLoopManager.h"
#include "win32_testing.h"
#include "nuv/ulix/freetype/FTLibrary.h"
#include "win32_testing_d3d9.h"

namespace ulix = nuv::ulix;
namespace wexa = nuv::wexa;

namespace {

class RenderThread : public ::testing::Test {
 protected:
  void SetUp() override { win32test::d3d9::reset(); }
  void TearDown() override {
    ulix::VideoThread::use_instance().stop();
    win32test::d3d9::reset();
  }
  ulix::VideoThread& video = ulix::VideoThread::use_instance();
};

}  // namespace

TEST_F(RenderThread, StartsAndStopsWithTheAnimatorOnTheClock) {
  auto& ft = ulix::FTLibrary::use_instance();
  EXPECT_NE(ft.use_library(), nullptr);  // opened for this thread
  ASSERT_TRUE(video.start());
  EXPECT_TRUE(ulix::Clock::use_instance().is_running());
  EXPECT_TRUE(nuv::dravo::Animator::use_instance().is_started());
  const uint32_t render_thread = ft.get_video_thread();
  EXPECT_NE(render_thread, 0u);
  EXPECT_NE(render_thread, ft.get_gui_thread());
  video.stop();
  // The GUI thread's library is closed once the render thread has ended.
  EXPECT_EQ(ft.use_library(), nullptr);
  // Stopped and joined: a second stop is harmless; the thread runs once
  // per process, so a new start is refused rather than waiting for ever.
  video.stop();
  EXPECT_FALSE(video.start());
}

// Holds every frame at its clock tick until the test lets it pass, so the
// test knows which frame answered.
class FrameGate : public ulix::ClockListener {
 public:
  void clock_started(double) override {}
  void tick(double) override {
    if (_armed.load()) _gate.wait(-1);
    _frames.fetch_add(1);
  }
  void open_one() { _gate.signal(1); }
  void disarm() {
    _armed.store(false);
    _gate.signal(1);
  }
  std::atomic<int> _frames{0};

 private:
  std::atomic<bool> _armed{true};
  nuv::sys::ThreadSync _gate;
};

TEST_F(RenderThread, TwoRequestsAreAnsweredInTwoFrames) {
  // Joins the clock before the render thread exists, leaves after it ended.
  FrameGate gate;
  ulix::Clock::use_instance().add(&gate, 5);
  ASSERT_TRUE(video.start());
  video.request_vbr();
  video.request_vbr();
  gate.open_one();  // the frame that takes both requests
  ASSERT_TRUE(video.wait_vbr());
  EXPECT_EQ(gate._frames.load(), 1);
  gate.open_one();
  ASSERT_TRUE(video.wait_vbr());
  EXPECT_EQ(gate._frames.load(), 2);
  gate.disarm();
  video.stop();
  ulix::Clock::use_instance().remove(&gate);
}

TEST_F(RenderThread, AnAddedViewIsRegisteredThenSized) {
  // The view on a window adds itself: registered (its record made), then
  // given its size, which makes the whole view dirty.
  win32test::hold_clock(true);
  nuv::task::RunLoopManager::use_instance().register_run_loop(&nuv::task::RunLoopGui::use_instance());
  ASSERT_TRUE(video.start());
  {
    auto window = ulix::Window::create();
    window->set_size(wexa::Size(120, 80));
    ulix::View view(*window);
    const ulix::ViewImplDirectX& record = view.get_impl().use_render();
    video.request_vbr();
    ASSERT_TRUE(video.wait_vbr());
    EXPECT_NE(record.get_engine(), nullptr);
    EXPECT_EQ(record.get_size(), wexa::Size(120, 80));
    EXPECT_EQ(view.get_size(), wexa::Size(120, 80));
    EXPECT_EQ(view.get_root().get_size(), wexa::Size(120, 80));
    EXPECT_TRUE(video.deactivate(view));
  }
  nuv::task::RunLoopManager::use_instance().unregister_run_loop(&nuv::task::RunLoopGui::use_instance());
  win32test::hold_clock(false);
}

TEST_F(RenderThread, AViewRemovedWithoutDeactivateIsNotRenderedOnceGone) {
  ASSERT_TRUE(video.start());
  {
    ulix::View view;
    video.add(view);
    view.wait_added();
    video.remove(view);
    view.wait_removed();
  }
  // Frames after the view is gone must not touch it (ASan checks this).
  video.request_vbr();
  video.request_vbr();
  ASSERT_TRUE(video.wait_vbr());
  ASSERT_TRUE(video.wait_vbr());
}

struct PeriodCase {
  bool available;
  uint32_t hz;
  double period;
};

class RenderThreadPeriod : public ::testing::TestWithParam<PeriodCase> {
 protected:
  void SetUp() override { win32test::d3d9::reset(); }
  void TearDown() override {
    ulix::VideoThread::use_instance().stop();
    win32test::d3d9::reset();
  }
};

// Each case in a process of its own: the render thread starts once.
TEST_P(RenderThreadPeriod, RefreshRateZeroOrNoDirect3dFallsBackTo60Hz) {
  const PeriodCase& c = GetParam();
  win32test::d3d9::set_direct3d_available(c.available);
  win32test::d3d9::set_refresh_rate(c.hz);
  auto& video = ulix::VideoThread::use_instance();
  ASSERT_TRUE(video.start());
  EXPECT_DOUBLE_EQ(video.get_frame_period(), c.period) << c.hz;
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderThreadPeriod,
                         ::testing::Values(PeriodCase{true, 75, 1.0 / 75}, PeriodCase{true, 0, 1.0 / 60},
                                           PeriodCase{false, 75, 1.0 / 60}),
                         [](const ::testing::TestParamInfo<PeriodCase>& info) {
                           return std::string(info.param.available ? "Direct3d" : "NoDirect3d") +
                                  std::to_string(info.param.hz) + "Hz";
                         });

TEST(VideoThreadImpl, FrameDelayRoundsHalfUp) {
  struct Case {
    int delay;
    double period;
    int ms;
  };
  const Case cases[] = {{0, 1.0 / 60, 0}, {-1, 1.0 / 60, 0}, {1, 1.0 / 60, 17}, {1, 0.0125, 13},
                        {2, 0.01225, 25}, {3, 1.0 / 75, 40}};
  for (const Case& c : cases)
    EXPECT_EQ(ulix::VideoThreadImpl::compute_delay_ms(c.delay, c.period), c.ms) << c.delay << " " << c.period;
}
