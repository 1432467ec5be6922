// Test controls of the software Direct3D 9 device: what the adapter reports
// (capability profile, identity, refresh rate, or no Direct3D at all), results
// injected into chosen calls, a recorder of the calls made, and the frames
// presented into each window.
//
//   win32test::d3d9::set_caps_profile(win32test::d3d9::CapsProfile::kPow2Only, false);
//   win32test::d3d9::inject_result(win32test::d3d9::Call::kCreateDevice, D3DERR_NOTAVAILABLE, 1);
//   win32test::d3d9::start_recording();
//   ... code under test creates its device and draws ...
//   auto calls = win32test::d3d9::recorded_calls();   // {"CreateDevice", {0, 1, hwnd, 0x50, ...}, result}
//   auto shown = win32test::d3d9::presented(hwnd);    // count and pixels of the last Present
//
// Settings are process-wide and take effect for objects created afterwards
// (capabilities and identity are read when asked); reset() restores the
// defaults: full non-power-of-two textures, blend operations, refresh rate
// 60, adapter ordinal 0, Direct3D available, nothing injected, no recording.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HWND__;
struct IDirect3DDevice9;

namespace win32test::d3d9 {

// The device's one rounding rule: the nearest integer to a·b/255 for 8-bit a
// and b, as texture modulation and blending compute every product.
constexpr uint32_t mul8(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

void reset();

// TextureCaps of the adapter: D3DPTEXTURECAPS_POW2 and
// D3DPTEXTURECAPS_NONPOW2CONDITIONAL both clear (kFullNonPow2), both set
// (kConditionalNonPow2: any size, but such textures sample with clamp whatever
// the address mode), or only POW2 (kPow2Only: other sizes are refused).
// blend_op sets D3DPMISCCAPS_BLENDOP; without it D3DRS_BLENDOP MIN and MAX are
// refused.
enum class CapsProfile { kFullNonPow2, kConditionalNonPow2, kPow2Only };
void set_caps_profile(CapsProfile profile, bool blend_op = true);

// What GetAdapterIdentifier answers (texts are truncated to their fields).
struct AdapterIdentity {
  std::string driver = "velbrin_sw.dll";
  std::string description = "Velbrin software rasteriser";
  std::string device_name = "\\\\.\\DISPLAY1";
  uint64_t driver_version = 0x0001000600000000ull;
  uint32_t vendor_id = 0;
  uint32_t device_id = 0;
  uint32_t subsys_id = 0;
  uint32_t revision = 0;
};
void set_adapter_identity(const AdapterIdentity& identity);
// The adapter's ordinal as D3DCAPS9.AdapterOrdinal reports it; the one
// adapter answers to D3DADAPTER_DEFAULT and to this ordinal.
void set_adapter_ordinal(uint32_t ordinal);
// D3DDISPLAYMODE.RefreshRate (60 by default; 0 is allowed).
void set_refresh_rate(uint32_t hz);
// Direct3DCreate9 answers null while false.
void set_direct3d_available(bool available);

// Results forced onto calls. After `skip` calls that run normally, the next
// `count` calls (every call when count < 0) answer `result` and do nothing
// else. kPresent with D3DERR_DEVICELOST loses the device.
enum class Call { kCreateDevice, kReset, kCreateTexture, kLockRect, kPresent, kGetRenderTargetData, kUpdateSurface };
void inject_result(Call call, int32_t result, int count = 1, int skip = 0);
// The n-th Present from now (1: the next) loses the device. A lost device
// answers D3DERR_DEVICELOST to Present and to the next `lost_answers` calls of
// TestCooperativeLevel (and of Reset), then D3DERR_DEVICENOTRESET until a
// Reset succeeds.
void lose_device_at_present(int n, int lost_answers = 1);
// Every live device is lost now.
void lose_devices(int lost_answers = 1);

// The recorder: every method of IDirect3D9, IDirect3DDevice9 and the
// resources' LockRect/UnlockRect/GetSurfaceLevel (AddRef, Release and
// QueryInterface are left out), with its arguments as numbers (pointers as
// addresses, floats as their bits, enumerations as values) and its result.
// Methods are named as declared; those of the resources carry their
// interface ("Texture.LockRect", "Surface.GetDesc"), and the Direct3D
// object's caps query is "IDirect3D9.GetDeviceCaps". Calls that pass data
// keep it in `data`: the vertices of DrawPrimitiveUP
// (stride × vertex count bytes), the rectangles of Clear, SetScissorRect and
// Present, the matrix of SetTransform.
struct RecordedCall {
  std::string method;
  std::vector<uint64_t> args;
  int32_t result = 0;
  std::vector<uint8_t> data;
  // "SetRenderState(19, 2) = 0x0"
  std::string text() const;
};
void start_recording();
void stop_recording();
std::vector<RecordedCall> recorded_calls();
void clear_recorded_calls();

// The last frame a device presented into a window (its device window or the
// override given to Present), and how many presents that window received.
struct Frame {
  uint64_t presents = 0;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // B, G, R, A bytes, rows top to bottom
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Frame presented(HWND__* window);

// Devices alive in the process, and resources alive on a device (for leak checks).
size_t live_devices();
size_t live_resources(IDirect3DDevice9* device);

}  // namespace win32test::d3d9
