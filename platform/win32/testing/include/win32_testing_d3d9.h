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

#include "win32/d3d9_adapter.h"
#include "win32/seams.h"

struct HWND__;
struct IDirect3DDevice9;

namespace win32test::d3d9 {

using win32::d3d9::AdapterIdentity;
using win32::d3d9::Call;
using win32::d3d9::CapsProfile;
using win32::d3d9::Frame;
using win32::d3d9::mul8;
using win32::d3d9::RecordedCall;

using win32::seams::d3d9::reset;

// TextureCaps of the adapter: D3DPTEXTURECAPS_POW2 and
// D3DPTEXTURECAPS_NONPOW2CONDITIONAL both clear (kFullNonPow2), both set
// (kConditionalNonPow2: any size, but such textures sample with clamp whatever
// the address mode), or only POW2 (kPow2Only: other sizes are refused).
// blend_op sets D3DPMISCCAPS_BLENDOP; without it D3DRS_BLENDOP MIN and MAX are
// refused.
using win32::seams::d3d9::set_caps_profile;

using win32::seams::d3d9::set_adapter_identity;
// The adapter's ordinal as D3DCAPS9.AdapterOrdinal reports it; the one
// adapter answers to D3DADAPTER_DEFAULT and to this ordinal.
using win32::seams::d3d9::set_adapter_ordinal;
// D3DDISPLAYMODE.RefreshRate (60 by default; 0 is allowed).
using win32::seams::d3d9::set_refresh_rate;
// Direct3DCreate9 answers null while false.
using win32::seams::d3d9::set_direct3d_available;

// Results forced onto calls. After `skip` calls that run normally, the next
// `count` calls (every call when count < 0) answer `result` and do nothing
// else. kPresent with D3DERR_DEVICELOST loses the device.
using win32::seams::d3d9::inject_result;
// The n-th Present from now (1: the next) loses the device. A lost device
// answers D3DERR_DEVICELOST to Present and to the next `lost_answers` calls of
// TestCooperativeLevel (and of Reset), then D3DERR_DEVICENOTRESET until a
// Reset succeeds.
using win32::seams::d3d9::lose_device_at_present;
// Every live device is lost now.
using win32::seams::d3d9::lose_devices;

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
using win32::seams::d3d9::start_recording;
using win32::seams::d3d9::stop_recording;
using win32::seams::d3d9::recorded_calls;
using win32::seams::d3d9::clear_recorded_calls;

// The last frame a device presented into a window (its device window or the
// override given to Present), and how many presents that window received.
using win32::seams::d3d9::presented;

// Devices alive in the process, and resources alive on a device (for leak checks).
using win32::seams::d3d9::live_devices;
using win32::seams::d3d9::live_resources;

}  // namespace win32test::d3d9
