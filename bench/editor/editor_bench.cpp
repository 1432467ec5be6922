// The editor's costs on one core: a whole 300 x 335 repaint (every tile of
// background and controls, copied to the window), and one step of a drag on
// the cutoff knob (the pointer move, the value through the listeners to the
// plug-in and back, the repaint of what it invalidated). The editor runs
// in-process on the stand-in window system, in a world folder of its own.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <memory>
#include <string>

#include "TalvioGui.h"
#include "bench_world.h"
#include "VstHost.h"
#include "dsp/TalvioDsp.h"
#include "mppi/EditorWindowFactory.h"
#include "mppi/PluginEntry.h"
#include "mppi/Vst2WinPlugin.h"
#include "pengui/WindowWin32.h"
#include "win32/user_input.h"
#include "win32_testing.h"
#include "win32_testing_ui.h"

namespace {

AEffect* entry(audioMasterCallback master) { return mppi::create_effect<TalvioDsp, TalvioGui>(master); }

struct Editor {
  Editor() {
    mppi::set_editor_window_factory(&factory);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BenchFrame";
    RegisterClassExW(&wc);
    win32test::hold_clock(true);
    fx = vsthost::HostedEffect::create(&entry, vsthost::HostConfig());
    frame = CreateWindowExW(0, u"BenchFrame", u"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 335, nullptr, nullptr,
                            nullptr, nullptr);
    fx->dispatch(effEditOpen, 0, 0, frame);
    pump();
    auto* plugin = static_cast<mppi::Vst2WinPlugin*>(static_cast<AudioEffect*>(fx->effect()->object));
    gui = dynamic_cast<TalvioGui*>(plugin->use_gui());
    window = dynamic_cast<pengui::WindowWin32*>(gui->use_window())->get_window_handle();
  }
  ~Editor() {
    fx->dispatch(effEditClose);
    fx.reset();
    DestroyWindow(frame);
    win32test::hold_clock(false);
  }
  void pump() { fx->dispatch(effEditIdle); }

  pengui::WindowWin32::Factory factory;
  std::unique_ptr<vsthost::HostedEffect> fx;
  HWND frame = nullptr;
  HWND window = nullptr;
  TalvioGui* gui = nullptr;
};

// Made by the first benchmark, gone before its world.
std::unique_ptr<Editor> g_editor;

Editor& editor() {
  if (!g_editor) g_editor = std::make_unique<Editor>();
  return *g_editor;
}

void BM_WholeRepaint(benchmark::State& state) {
  Editor& e = editor();
  for (auto _ : state) {
    InvalidateRect(e.window, nullptr, FALSE);
    UpdateWindow(e.window);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 300 * 335);
}
BENCHMARK(BM_WholeRepaint)->Unit(benchmark::kMicrosecond);

void BM_KnobDragStep(benchmark::State& state) {
  Editor& e = editor();
  win32::move_to(e.frame, 150, 213);
  e.pump();
  win32::press(win32::Button::kLeft);
  e.pump();
  win32test::advance_clock_ms(12);
  e.pump();
  int dy = -1;
  for (auto _ : state) {
    // Up and down by a pixel: the value moves every step and stays in range.
    int x = 0, y = 0;
    win32test::pointer_position(&x, &y);
    win32::move_pointer(x, y + dy);
    dy = -dy;
    win32test::advance_clock_ms(3);
    e.pump();
    UpdateWindow(e.window);
  }
  win32::release(win32::Button::kLeft);
  e.pump();
}
BENCHMARK(BM_KnobDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchsupport::World world;
  if (!world.made()) return 2;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_editor.reset();
  return 0;
}
