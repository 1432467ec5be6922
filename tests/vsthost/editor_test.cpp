// The host side of a plug-in's editor: the test plug-in's editor is a plain
// Win32 child window painting a known pattern. Loaded as a host loads it, it
// embeds in the host's headless window through the embedding interface; built
// into this program, it shares the stand-in whose counts show what open and
// close leave behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "PatternGui.h"
#include "VstHost.h"
#include "X11HostWindow.h"
#include "hang_limit.h"
#include "mppi/PluginEntry.h"
#include "pattern.h"
#include "shell_quote.h"
#include "win32_testing_ui.h"
#include "win32_testing_user.h"

namespace {

using pattern_editor::kHeight;
using pattern_editor::kWidth;

vsthost::Picture expected_pattern() {
  vsthost::Picture p;
  p.width = kWidth;
  p.height = kHeight;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) p.pixels.push_back(pattern_editor::pixel(x, y));
  return p;
}

void mark(vsthost::Picture& p, int x, int y) {
  for (int j = y; j < y + pattern_editor::kMarkSize; ++j)
    for (int i = x; i < x + pattern_editor::kMarkSize; ++i) p.pixels[static_cast<size_t>(j) * p.width + i] = pattern_editor::kMark;
}

int count_differences(const vsthost::Picture& a, const vsthost::Picture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
  return n;
}

class EditorPlugin : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(library().open(EDITOR_PLUGIN_PATH, &error)) << error;
  }
  static void TearDownTestSuite() { library().close(); }
  static vsthost::PluginLibrary& library() {
    static vsthost::PluginLibrary lib;
    return lib;
  }
};

TEST_F(EditorPlugin, OpensHeadlessShowsThePatternAndTakesAClick) {
  auto fx = vsthost::HostedEffect::create(library().entry(), vsthost::HostConfig());
  ASSERT_TRUE(fx);
  ASSERT_TRUE(fx->effect()->flags & effFlagsHasEditor);
  ASSERT_TRUE(fx->open_editor());
  vsthost::EditorHost* host = fx->editor_host();
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->has_child());
  fx->idle_editor(3);
  vsthost::Picture expected = expected_pattern();
  EXPECT_EQ(count_differences(host->picture(), expected), 0);
  // A click forwarded by the host reaches the editor's procedure, which marks it.
  host->click(30, 20);
  fx->idle_editor(3);
  mark(expected, 30, 20);
  EXPECT_EQ(count_differences(host->picture(), expected), 0);
  fx->close_editor();
  EXPECT_EQ(vsthost::editor_host_count(), 0u);
}

TEST_F(EditorPlugin, TheHostClosingItsWindowDestroysTheEditor) {
  auto fx = vsthost::HostedEffect::create(library().entry(), vsthost::HostConfig());
  auto host = std::make_unique<vsthost::EditorHost>(kWidth, kHeight);
  ASSERT_TRUE(fx->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(host->id())));
  fx->dispatch(effEditIdle);
  EXPECT_TRUE(host->has_child());
  host.reset();  // the plug-in's window goes with it
  fx->dispatch(effEditIdle);
  fx->dispatch(effEditClose);  // closing after that is harmless
  // A parent nobody knows: creation fails and effEditOpen answers false
  // (no display is used while DISPLAY is unset).
  const char* display = std::getenv("DISPLAY");
  std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  EXPECT_FALSE(fx->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t{0x5EED})));
  if (display) setenv("DISPLAY", saved.c_str(), 1);
}

TEST_F(EditorPlugin, VsthostSavesWhatTheEditorShows) {
  const std::string png = std::string(OUT_DIR) + "/vsthost_editor.png";
  std::remove(png.c_str());
  const std::string command = testsupport::shell_quote(VSTHOST_PATH) + " editor " +
                              testsupport::shell_quote(EDITOR_PLUGIN_PATH) + " --png " + testsupport::shell_quote(png) +
                              " --click 30,20 --drag 60,40,90,50 >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  vsthost::Picture shown;
  ASSERT_TRUE(vsthost::read_png(png, shown));
  vsthost::Picture expected = expected_pattern();
  mark(expected, 30, 20);
  mark(expected, 60, 40);  // the drag presses where it starts
  EXPECT_EQ(count_differences(shown, expected), 0);
}

TEST_F(EditorPlugin, InAnX11WindowVsthostSavesTheSamePicture) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests through ./velbrin test, which starts Xvfb";
  const std::string headless = std::string(OUT_DIR) + "/vsthost_editor_headless.png";
  const std::string x11 = std::string(OUT_DIR) + "/vsthost_editor_x11.png";
  const std::string gestures = " --click 30,20 --drag 60,40,90,50 >/dev/null";
  const std::string run =
      testsupport::shell_quote(VSTHOST_PATH) + " editor " + testsupport::shell_quote(EDITOR_PLUGIN_PATH) + " --png ";
  ASSERT_EQ(std::system((run + testsupport::shell_quote(headless) + gestures).c_str()), 0);
  ASSERT_EQ(std::system((run + testsupport::shell_quote(x11) + " --x11" + gestures).c_str()), 0);
  vsthost::Picture a, b;
  ASSERT_TRUE(vsthost::read_png(headless, a));
  ASSERT_TRUE(vsthost::read_png(x11, b));
  EXPECT_EQ(count_differences(a, b), 0);
  vsthost::Picture expected = expected_pattern();
  mark(expected, 30, 20);
  mark(expected, 60, 40);
  EXPECT_EQ(count_differences(b, expected), 0);
}

// The same editor built into this program: its windows, timers and GDI
// objects are the ones this program's stand-in counts.
AEffect* in_process_entry(audioMasterCallback master) {
  return mppi::create_effect<stub::StubDsp8, pattern_editor::PatternGui>(master);
}

TEST(EditorInProcess, OpenCloseCyclesLeaveNothingBehind) {
  auto fx = vsthost::HostedEffect::create(in_process_entry, vsthost::HostConfig());
  ASSERT_TRUE(fx);
  const size_t windows = win32test::window_count();
  for (int cycle = 0; cycle < 100; ++cycle) {
    ASSERT_TRUE(fx->open_editor()) << cycle;
    fx->idle_editor(2);
    if (cycle == 0) {
      EXPECT_EQ(count_differences(fx->editor_host()->picture(), expected_pattern()), 0);
    }
    fx->close_editor();
  }
  EXPECT_EQ(win32test::window_count(), windows);
  EXPECT_EQ(win32test::timer_count(), 0u);
  EXPECT_EQ(win32test::gdi_object_count(), 0u);
  EXPECT_EQ(win32test::device_context_count(), 0u);
  EXPECT_EQ(vsthost::editor_host_count(), 0u);
}

TEST(EditorInProcess, OpenCloseCyclesInAnX11WindowLeaveNoXResource) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests through ./velbrin test, which starts Xvfb";
  std::string error;
  auto window = vsthost::X11HostWindow::create(kWidth, kHeight, &error);
  ASSERT_TRUE(window) << error;
  auto fx = vsthost::HostedEffect::create(in_process_entry, vsthost::HostConfig());
  const size_t windows = win32test::window_count();
  for (int cycle = 0; cycle < 100; ++cycle) {
    ASSERT_TRUE(fx->open_editor(window->id(), kWidth, kHeight)) << cycle;
    fx->idle_editor(2);
    if (cycle == 0) {
      EXPECT_EQ(count_differences(window->picture(), expected_pattern()), 0);
    }
    fx->close_editor();
  }
  EXPECT_EQ(win32test::window_count(), windows);
  EXPECT_EQ(win32test::timer_count(), 0u);
  EXPECT_EQ(win32test::x11_resource_count(), 0u);
  // The host destroying its window takes the open editor's window with it.
  ASSERT_TRUE(fx->open_editor(window->id(), kWidth, kHeight));
  fx->idle_editor(1);
  EXPECT_EQ(win32test::window_count(), windows + 1);
  window.reset();
  // Until a hang, for the host's window going.
  const auto end = testsupport::hang_deadline();
  while (win32test::window_count() > windows && std::chrono::steady_clock::now() < end) {
    fx->idle_editor(1);
    usleep(10000);
  }
  EXPECT_EQ(win32test::window_count(), windows);
  EXPECT_EQ(win32test::x11_resource_count(), 0u);
  fx->close_editor();
}

}  // namespace
