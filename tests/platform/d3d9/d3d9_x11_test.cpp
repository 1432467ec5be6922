// A device on a render thread presenting into a window embedded in an X
// window: the frame reaches the X window when the window's own thread pumps
// (its display connection is that thread's). Under the test run's Xvfb;
// waits have generous limits and check order, not duration.
#include <unistd.h>

#include <atomic>
#include <thread>

#include "d3d9_fixture.h"
#include "x11_waits.h"
// After the test framework: Xlib's macros (None, Bool) would break its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace d3d9_test {
namespace {

TEST(D3d9X11, FramesPresentedOnARenderThreadReachTheXWindow) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "no X display: run the tests through ./velbrin test, which starts Xvfb";
  const ::Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 120, 90, 0, 0, 0);
  XSelectInput(display, parent, StructureNotifyMask);
  XMapWindow(display, parent);
  for (XEvent e;;) {
    XNextEvent(display, &e);
    if (e.type == MapNotify) break;
  }
  HWND hwnd = make_window(40, 30, reinterpret_cast<HWND>(static_cast<uintptr_t>(parent)), 10, 20);
  ASSERT_NE(hwnd, nullptr);

  std::atomic<int> presents{0};
  std::atomic<bool> stop{false};
  std::thread render([&] {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = windowed(hwnd);
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    while (!stop) {
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF30C060, 0, 0);
      const D3DRECT corner{0, 0, 8, 6};
      device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFF00010, 0, 0);
      if (device->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK) ++presents;
      usleep(2000);
    }
    device->Release();
    d3d->Release();
  });
  auto shown = [&](int x, int y) {
    XSync(display, False);
    XImage* image = XGetImage(display, parent, 10 + x, 20 + y, 1, 1, AllPlanes, ZPixmap);
    const uint32_t p = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
  };
  const bool seen = x11_waits::until([&] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    return presents > 0 && shown(20, 15) == 0x30C060 && shown(3, 2) == 0xF00010;
  });
  stop = true;
  render.join();
  EXPECT_TRUE(seen);
  DestroyWindow(hwnd);
  XDestroyWindow(display, parent);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace d3d9_test
