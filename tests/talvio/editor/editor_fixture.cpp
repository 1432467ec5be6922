/*
 * Sets up the EditorTest fixture. The suite step installs one Win32 window factory for the
 * framework and registers a plain frame class. Each test creates a hosted effect from entry(),
 * recovers the plug-in, editor and DSP objects behind its AEffect, and makes a visible frame the
 * size of the editor. open, close and idle send the VST editor opcodes, while run_ms, drag and
 * click move the held clock and inject input between idle passes. The picture helpers read the
 * frame's pixels and compare them with goldens.
 */
#include "editor_fixture.h"

#include <sys/stat.h>

#include <cstdlib>

#include "mppi/EditorWindowFactory.h"
#include "mppi/PluginEntry.h"
#include "pengui/WindowWin32.h"
#include "win32/user_input.h"

namespace editor_test {

namespace {

constexpr char16_t kFrameClass[] = u"EditorTestFrame";

// The factory is a function-local static, so the one pointer handed to the framework stays valid
// for the whole process.
pengui::WindowWin32::Factory& window_factory() {
  static pengui::WindowWin32::Factory factory;
  return factory;
}

}  // namespace

AEffect* entry(audioMasterCallback audio_master) { return mppi::create_effect<TalvioDsp, TalvioGui>(audio_master); }

void EditorTest::SetUpTestSuite() {
  // What the plug-in library's load hook does.
  mppi::set_editor_window_factory(&window_factory());
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // DefWindowProcW gives the frame no behaviour of its own; it only hosts the editor's child
  // window.
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = kFrameClass;
  RegisterClassExW(&wc);
}

void EditorTest::SetUp() {
  // The clock is held before the effect exists, so the editor's timers advance only when a test
  // moves the clock.
  win32test::hold_clock(true);
  fx = vsthost::HostedEffect::create(&entry, vsthost::HostConfig());
  ASSERT_TRUE(fx);
  // The AEffect's object field is cast to AudioEffect and then down to the plug-in class; the
  // dynamic_casts below give null for any other editor or DSP type, and the test stops.
  plugin = static_cast<mppi::Vst2WinPlugin*>(static_cast<AudioEffect*>(fx->effect()->object));
  gui = dynamic_cast<TalvioGui*>(plugin->use_gui());
  dsp = dynamic_cast<TalvioDsp*>(&plugin->use_dsp());
  ASSERT_TRUE(gui && dsp);
  frame = CreateWindowExW(0, kFrameClass, u"frame", WS_OVERLAPPED | WS_VISIBLE, 0, 0, TalvioGui::kWidth,
                          TalvioGui::kHeight, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
}

void EditorTest::TearDown() {
  // The editor is closed before the effect is freed. close tests fx, so TearDown also runs after a
  // SetUp that stopped before fx was set.
  close();
  fx.reset();
  if (frame) DestroyWindow(frame);
  frame = nullptr;
  win32test::hold_clock(false);
}

bool EditorTest::open() {
  // Any nonzero answer to effEditOpen counts as opened, and the idle passes deliver the first
  // paint.
  const bool opened = fx->dispatch(effEditOpen, 0, 0, frame) != 0;
  idle();
  return opened;
}

void EditorTest::close() {
  if (fx) fx->dispatch(effEditClose);
}

void EditorTest::idle(int times) {
  for (int i = 0; i < times; ++i) fx->dispatch(effEditIdle);
}

void EditorTest::run_ms(int ms, int step_ms) {
  // The clock always moves whole steps, so it can pass ms. With ms 10 and step 3, the loop runs at
  // t = 0, 3, 6 and 9, moves the clock 12 ms and idles four times.
  for (int t = 0; t < ms; t += step_ms) {
    win32test::advance_clock_ms(step_ms);
    idle(1);
  }
}

void EditorTest::drag(POINT a, POINT b) {
  win32::move_to(frame, a.x, a.y);
  idle(1);
  win32::press(win32::Button::kLeft);
  idle(1);
  // The press is held 10 ms before any move, so the first timer pass sees a still press.
  run_ms(10);
  int x = a.x;
  int y = a.y;
  while (x != b.x || y != b.y) {
    // Each axis moves at most 2 pixels toward b, so the loop ends exactly on b. From knob_a() to
    // 40 pixels up, that is 20 moves, each followed by run_ms(4), which takes two 3 ms steps.
    x += std::clamp(b.x - x, -2, 2);
    y += std::clamp(b.y - y, -2, 2);
    win32::move_to(frame, x, y);
    run_ms(4);
  }
  win32::release(win32::Button::kLeft);
  idle(1);
}

void EditorTest::click(POINT p) {
  win32::click(frame, p.x, p.y);
  idle();
}

vsthost::Picture EditorTest::shown() {
  win32::Image image = win32::window_pixels(frame);
  vsthost::Picture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.pixels = image.pixels;
  return picture;
}

vsthost::Picture EditorTest::crop(const vsthost::Picture& picture, int x, int y, int w, int h) {
  vsthost::Picture out;
  out.width = w;
  out.height = h;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) out.pixels.push_back(picture.at(i, j) & 0xFFFFFF);
  return out;
}

int count_differences(const vsthost::Picture& a, const vsthost::Picture& b) {
  // -1 marks a size mismatch. The loop then assumes that both pictures have the same number of
  // pixels.
  if (a.width != b.width || a.height != b.height) return -1;
  int n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
  return n;
}

std::string compare_golden(const std::string& name, const vsthost::Picture& picture) {
  const std::string golden = std::string(GOLDEN_DIR) + "/" + name + ".png";
  const char* update = std::getenv("VELBRIN_UPDATE_GOLDEN");
  // Only the exact value "1" rewrites the golden; the result is then empty or the writer's error.
  if (update && std::string(update) == "1") {
    std::string error;
    return vsthost::write_png(golden, picture, &error) ? std::string() : error;
  }
  vsthost::Picture expected;
  std::string error;
  if (!vsthost::read_png(golden, expected, &error)) return "no golden " + golden + ": " + error;
  const int differences = count_differences(expected, picture);
  if (differences == 0) return std::string();
  const std::string out_dir = std::string(OUTPUT_DIR) + "/talvio_editor_golden";
  mkdir(out_dir.c_str(), 0755);
  vsthost::write_png(out_dir + "/" + name + ".png", picture);
  // With a size mismatch (-1), the actual picture is saved but no difference picture is made, and
  // the message reports -1.
  if (differences > 0) {
    vsthost::Picture diff = picture;
    for (size_t i = 0; i < diff.pixels.size(); ++i) {
      // Differing pixels are painted white and matching ones black.
      diff.pixels[i] = (diff.pixels[i] & 0xFFFFFF) != (expected.pixels[i] & 0xFFFFFF) ? 0xFFFFFF : 0;
    }
    vsthost::write_png(out_dir + "/" + name + "_diff.png", diff);
  }
  return name + ": " + std::to_string(differences) + " pixels differ (see " + out_dir + ")";
}

}  // namespace editor_test
