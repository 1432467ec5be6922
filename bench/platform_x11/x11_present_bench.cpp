// Showing a presented 500 × 350 frame (the installer's page) on the display:
// the software device presents on its own thread (as the render thread
// does) into a top-level window whose thread pumps its messages; the frame
// goes to the X server through shared memory (goal: at most 1 ms a frame)
// or through the connection (at most 3 ms). Headless, the same present,
// for comparison. Needs a display (the X server of the test run).
#include <benchmark/benchmark.h>
#include <d3d9.h>
#include <stdlib.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "win32/user_input.h"
#include "win32_testing_ui.h"

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 350;

LRESULT CALLBACK plain_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// A window on a GUI thread of its own, pumping until the bench ends.
class PumpedWindow {
 public:
  explicit PumpedWindow(bool on_display) {
    if (on_display) unsetenv("VELBRIN_HEADLESS");
    else setenv("VELBRIN_HEADLESS", "1", 1);
    _thread = std::thread([this] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = plain_proc;
      wc.lpszClassName = u"X11PresentBench";
      RegisterClassExW(&wc);
      _hwnd = CreateWindowExW(0, u"X11PresentBench", u"", WS_POPUP | WS_VISIBLE, 10, 10, kWidth, kHeight, nullptr,
                              nullptr, nullptr, nullptr);
      _ready = true;
      while (!_stop) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
      }
      DestroyWindow(_hwnd);
    });
    while (!_ready) Sleep(1);
  }
  ~PumpedWindow() {
    _stop = true;
    _thread.join();
  }
  HWND hwnd() const { return _hwnd; }

 private:
  std::thread _thread;
  std::atomic<bool> _ready{false};
  std::atomic<bool> _stop{false};
  HWND _hwnd = nullptr;
};

void present_frames(benchmark::State& state, bool on_display, bool shared_memory) {
  if (on_display && !std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under the X server of ./velbrin test");
    return;
  }
  win32test::set_x11_shared_memory(shared_memory);
  PumpedWindow window(on_display);
  if (on_display && !win32::x11_window_of(window.hwnd())) {
    state.SkipWithError("the window is not on the display");
    return;
  }
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  pp.hDeviceWindow = window.hwnd();
  pp.Windowed = TRUE;
  IDirect3DDevice9* device = nullptr;
  d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.hwnd(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
  if (!device) {
    state.SkipWithError("no device");
    d3d->Release();
    return;
  }
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3070A0, 0, 0);
  for (auto _ : state) benchmark::DoNotOptimize(device->Present(nullptr, nullptr, nullptr, nullptr));
  device->Release();
  d3d->Release();
  win32test::set_x11_shared_memory(true);
}

void BM_PresentShownThroughSharedMemory(benchmark::State& state) { present_frames(state, true, true); }
void BM_PresentShownThroughTheConnection(benchmark::State& state) { present_frames(state, true, false); }
void BM_PresentHeadless(benchmark::State& state) { present_frames(state, false, true); }

BENCHMARK(BM_PresentShownThroughSharedMemory)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PresentShownThroughTheConnection)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PresentHeadless)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
