// The editor's life with its host: many open and close cycles, the effect
// closed in the middle of a drag, edits the host began ended by the editor's
// or the effect's close, two instances open at once, a module whose skin is
// broken.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "editor_fixture.h"
#include "mppi/PluginEntry.h"
#include "plugin_suite.h"
#include "sys/fnc_plugin.h"
#include "win32/user_input.h"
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
  win32::move_to(frame, knob_a().x, knob_a().y);
  idle(1);
  win32::press(win32::Button::kLeft);
  idle(1);
  run_ms(12);
  win32::move_to(frame, knob_a().x, knob_a().y - 10);
  run_ms(6);  // captured, its timer running, the cursor hidden
  EXPECT_LT(win32test::cursor_count(), 0);
  fx.reset();  // effClose without effEditClose
  win32::release(win32::Button::kLeft);
  for (int i = 0; i < 5; ++i) {
    win32test::advance_clock_ms(3);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  EXPECT_GE(win32test::cursor_count(), 0) << "the cursor shows again";
  expect_same(before, Alive());
}

// A host whose record of the edit calls outlives the effect: a call made
// after effClose returned is counted instead of reaching a host that has
// forgotten the effect.
struct EditRecord {
  std::mutex mutex;
  std::vector<int> begins;
  std::vector<int> ends;
  bool closed = false;
  int after_close = 0;
};
EditRecord* g_record = nullptr;

VstIntPtr recording_host(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float) {
  if (opcode == audioMasterVersion) return 2400;
  std::lock_guard<std::mutex> lock(g_record->mutex);
  if (g_record->closed) ++g_record->after_close;
  if (opcode == audioMasterBeginEdit) g_record->begins.push_back(index);
  if (opcode == audioMasterEndEdit) g_record->ends.push_back(index);
  return opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit ? 1 : 0;
}

enum class Edit { kTyped, kHeldDrag };

struct CloseCase {
  const char* name;
  Edit edit;
  bool editor_closed_first;  // effEditClose, then effClose
};

class EditsEndAtClose : public EditorTest, public testing::WithParamInterface<CloseCase> {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    g_record = &record;
    effect = entry(&recording_host);
    ASSERT_NE(effect, nullptr);
    call(effOpen);
  }
  void TearDown() override {
    if (effect) close_effect();
    win32::release(win32::Button::kLeft);
    pump_frame();
    g_record = nullptr;
    EditorTest::TearDown();
  }
  VstIntPtr call(VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr) {
    return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
  }
  // The clock moved 3 ms at a time, the editor idled after each step.
  void run(int ms) {
    for (int t = 0; t < ms; t += 3) {
      win32test::advance_clock_ms(3);
      call(effEditIdle);
    }
  }
  void close_effect() {
    call(effClose);
    effect = nullptr;
    std::lock_guard<std::mutex> lock(record.mutex);
    record.closed = true;
  }
  // What the frame's thread still has, once the effect is gone.
  void pump_frame() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  size_t count(const std::vector<int> EditRecord::*list) {
    std::lock_guard<std::mutex> lock(record.mutex);
    return (record.*list).size();
  }

  EditRecord record;
  AEffect* effect = nullptr;
};

// Within 100 ms of the edit on the held clock: the parameter's hold (0.5 s)
// has not run out, so the background thread cannot have ended the gesture,
// whatever its real timing.
TEST_P(EditsEndAtClose, TheHostHearsEachBegunEditsEndOnceBeforeTheCloseReturns) {
  ASSERT_NE(call(effEditOpen, 0, frame), 0);
  run(9);
  if (GetParam().edit == Edit::kTyped) {
    win32::click(frame, text_a().x, text_a().y);
    run(9);
    win32::type_text(u"440\r");
    run(30);
  } else {
    win32::move_to(frame, knob_a().x, knob_a().y);
    call(effEditIdle);
    win32::press(win32::Button::kLeft);
    run(33);
    for (int dy = 2; dy <= 10; dy += 2) {
      win32::move_to(frame, knob_a().x, knob_a().y - dy);
      run(6);
    }
  }
  ASSERT_EQ(count(&EditRecord::begins), 1u) << "the edit began";
  ASSERT_EQ(count(&EditRecord::ends), 0u) << "and is still open";

  if (GetParam().editor_closed_first) {
    call(effEditClose);
    EXPECT_EQ(count(&EditRecord::ends), 1u) << "ended by the editor's close";
  }
  close_effect();
  {
    std::lock_guard<std::mutex> lock(record.mutex);
    EXPECT_EQ(record.begins, std::vector<int>{0});
    EXPECT_EQ(record.ends, std::vector<int>{0}) << "once, before effClose returned";
  }
  // The button comes up over a frame whose editor is gone; and a background
  // thread left running would call within a few of its 50 ms periods. (A
  // slow machine can only let such a call go unseen, never invent one.)
  win32::release(win32::Button::kLeft);
  pump_frame();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::lock_guard<std::mutex> lock(record.mutex);
  EXPECT_EQ(record.after_close, 0);
  EXPECT_EQ(record.ends.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Edits, EditsEndAtClose,
                         testing::Values(CloseCase{"TypedThenEffectClosed", Edit::kTyped, false},
                                         CloseCase{"TypedThenEditorAndEffectClosed", Edit::kTyped, true},
                                         CloseCase{"HeldDragThenEffectClosed", Edit::kHeldDrag, false},
                                         CloseCase{"HeldDragThenEditorAndEffectClosed", Edit::kHeldDrag, true}),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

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
  win32::click(other_frame, note_snap().x, note_snap().y);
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
