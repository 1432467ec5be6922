// The editor's life with its host: many open and close cycles, the effect
// closed in the middle of a drag, two instances open at once, a module whose
// skin is broken.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "editor_fixture.h"
#include "mppi/PluginEntry.h"
#include "plugin_suite.h"
#include "sys/fnc_plugin.h"
#include "win32_testing_user.h"

#ifndef EDITOR_CYCLES
#define EDITOR_CYCLES 1000
#endif

namespace editor_test {
namespace {

using EditorLife = EditorTest;

struct Alive {
  size_t windows = win32test::window_count();
  size_t timers = win32test::timer_count();
  size_t gdi = win32test::gdi_object_count();
  size_t dcs = win32test::device_context_count();
};

void expect_same(const Alive& a, const Alive& b) {
  EXPECT_EQ(a.windows, b.windows);
  EXPECT_EQ(win32test::menu_count(), 0u);
  EXPECT_EQ(a.timers, b.timers);
  EXPECT_EQ(a.gdi, b.gdi);
  EXPECT_EQ(a.dcs, b.dcs);
}

// The window object keeps its drawing tile (a DIB section) from its first
// opening until the effect goes: counts start after one opening.
TEST_F(EditorLife, OpenCloseCyclesLeaveNothingBehind) {
  ASSERT_TRUE(open());
  close();
  idle(1);
  const Alive before;
  for (int cycle = 0; cycle < EDITOR_CYCLES; ++cycle) {
    ASSERT_TRUE(open()) << cycle;
    if (cycle % 100 == 0) {
      click(text_a());  // an edit field open when the editor closes
      run_ms(9);
    }
    close();
    idle(1);
  }
  expect_same(before, Alive());
  // Still works afterwards.
  ASSERT_TRUE(open());
  drag(knob_a(), POINT{knob_a().x, knob_a().y - 20});
  run_ms(600);
  EXPECT_NEAR(gui->use_main_part().use_knob_a().get_value(), param(0), 1e-6);
}

TEST_F(EditorLife, EffectClosedDuringADrag) {
  const Alive before;
  ASSERT_TRUE(open());
  win32test::move_to(frame, knob_a().x, knob_a().y);
  idle(1);
  win32test::press(win32test::Button::kLeft);
  idle(1);
  run_ms(12);
  win32test::move_to(frame, knob_a().x, knob_a().y - 10);
  run_ms(6);  // captured, its timer running, the cursor hidden
  EXPECT_LT(win32test::cursor_count(), 0);
  fx.reset();  // effClose without effEditClose
  win32test::release(win32test::Button::kLeft);
  for (int i = 0; i < 5; ++i) {
    win32test::advance_clock_ms(3);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  EXPECT_GE(win32test::cursor_count(), 0) << "the cursor shows again";
  expect_same(before, Alive());
}

TEST_F(EditorLife, TwoInstancesOpenAtOnce) {
  ASSERT_TRUE(open());
  close();
  idle(1);
  const Alive before;
  auto other = vsthost::HostedEffect::create(&entry, vsthost::HostConfig());
  ASSERT_TRUE(other);
  HWND other_frame = CreateWindowExW(0, u"EditorTestFrame", u"other", WS_OVERLAPPED | WS_VISIBLE, 400, 0, 300, 335,
                                     nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(open());
  ASSERT_TRUE(other->dispatch(effEditOpen, 0, 0, other_frame));
  other->dispatch(effEditIdle);
  const float other_cutoff = other->effect()->getParameter(other->effect(), 0);
  const float cutoff = param(0);
  drag(knob_a(), POINT{knob_a().x, knob_a().y - 30});
  run_ms(600);
  EXPECT_GT(param(0), cutoff);
  EXPECT_EQ(other->effect()->getParameter(other->effect(), 0), other_cutoff);
  // The other editor still answers its own input.
  win32test::click(other_frame, note_snap().x, note_snap().y);
  other->dispatch(effEditIdle);
  auto* other_plugin = static_cast<mppi::Vst2WinPlugin*>(static_cast<AudioEffect*>(other->effect()->object));
  auto* other_gui = dynamic_cast<TalvioGui*>(other_plugin->use_gui());
  EXPECT_EQ(other_gui->use_main_part().use_flipflop_i().get_value(), 1.0);
  EXPECT_EQ(gui->use_main_part().use_flipflop_i().get_value(), 0.0);
  other->dispatch(effEditClose);
  other.reset();
  DestroyWindow(other_frame);
  close();
  idle(1);
  expect_same(before, Alive());
}

TEST(EditorSkin, InitRefusesAModuleWithoutItsSkin) {
  // The product's editor reading the resources of a module that lacks a picture.
  vsthost::PluginLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(BAD_SKIN_MISSING_PATH, &error)) << error;
  HMODULE module = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(lib.entry()), &module));
  const HMODULE saved = sys::get_module_handle();
  sys::set_module_handle(module);
  TalvioGui gui;
  try {
    gui.init();
    ADD_FAILURE() << "init went through";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "TalvioGui::init() : Cannot initialize GUI.");
  }
  sys::set_module_handle(saved);
}

struct BadSkinModule {
  const char* name;
  const char* path;
};

class BadSkin : public testing::TestWithParam<BadSkinModule> {};

TEST_P(BadSkin, ModulesWithABrokenSkinGiveNoEffect) {
  vsthost::PluginLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(GetParam().path, &error)) << error;
  EXPECT_FALSE(vsthost::HostedEffect::create(lib.entry(), vsthost::HostConfig()));
}

INSTANTIATE_TEST_SUITE_P(Modules, BadSkin,
                         testing::Values(BadSkinModule{"PictureMissing", BAD_SKIN_MISSING_PATH},
                                         BadSkinModule{"PictureCorrupt", BAD_SKIN_CORRUPT_PATH}),
                         [](const testing::TestParamInfo<BadSkinModule>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editor_test
