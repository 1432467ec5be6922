// What the software adapter reports, the results tests inject, the call
// recorder and the frames presented into windows: process-wide, each under
// its own lock.
#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "d3d9_device.h"
#include "d3d9_internal.h"
#include "win32/seams.h"

namespace win32::d3d9 {
namespace {

// Forces `result` on a call kind after `skip` calls have passed untouched; `count` 0 disables it.
struct Injection {
  HRESULT result = 0;
  int count = 0;  // < 0: every call
  int skip = 0;
};

// Process-wide state; reset restores exactly these defaults.
struct Settings {
  win32::d3d9::CapsProfile profile = win32::d3d9::CapsProfile::kFullNonPow2;
  bool blend_op = true;
  win32::d3d9::AdapterIdentity identity;
  UINT ordinal = 0;
  UINT refresh = 60;
  bool available = true;
  // Indexed by the Call value.
  Injection injections[7];
  int presents_until_loss = 0;  // 0: none planned
  int loss_answers = 1;
};

// Function-local statics are built on first use, so any caller sees them constructed.
std::mutex& settings_mutex() {
  static std::mutex m;
  return m;
}
Settings& settings() {
  static Settings s;
  return s;
}

// Read without a lock by recording(); record() checks it again under its lock.
std::atomic<bool> g_recording{false};
std::mutex& record_mutex() {
  static std::mutex m;
  return m;
}
std::vector<win32::d3d9::RecordedCall>& calls() {
  static std::vector<win32::d3d9::RecordedCall> c;
  return c;
}

std::mutex& frames_mutex() {
  static std::mutex m;
  return m;
}
std::map<HWND, win32::d3d9::Frame>& frames() {
  static std::map<HWND, win32::d3d9::Frame> f;
  return f;
}

}  // namespace

// ---- adapter ----------------------------------------------------------------------

D3DCAPS9 current_caps() {
  // The settings are copied under the lock and the caps are built from the copy, so the lock is
  // not held while filling them.
  Settings s;
  {
    std::lock_guard<std::mutex> lock(settings_mutex());
    s = settings();
  }
  D3DCAPS9 c{};
  c.DeviceType = D3DDEVTYPE_HAL;
  c.AdapterOrdinal = s.ordinal;
  c.Caps3 = D3DCAPS3_COPY_TO_VIDMEM | D3DCAPS3_COPY_TO_SYSTEMMEM;
  c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY |
              D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
              D3DDEVCAPS_DRAWPRIMITIVES2EX;
  c.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                        D3DPMISCCAPS_CLIPTLVERTS | (s.blend_op ? D3DPMISCCAPS_BLENDOP : 0);
  c.RasterCaps = D3DPRASTERCAPS_SCISSORTEST;
  c.ZCmpCaps = D3DPCMPCAPS_ALWAYS;
  c.SrcBlendCaps = c.DestBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_INVSRCALPHA |
                                     D3DPBLENDCAPS_DESTCOLOR | D3DPBLENDCAPS_INVDESTCOLOR;
  c.AlphaCmpCaps = D3DPCMPCAPS_ALWAYS;
  c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
  c.TextureCaps = D3DPTEXTURECAPS_ALPHA;
  // Full support sets neither texture bit, conditional sets both, and pow2-only sets only POW2,
  // which is the one combination pow2_only() accepts.
  switch (s.profile) {
    case win32::d3d9::CapsProfile::kFullNonPow2: break;
    case win32::d3d9::CapsProfile::kConditionalNonPow2:
      c.TextureCaps |= D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
      break;
    case win32::d3d9::CapsProfile::kPow2Only: c.TextureCaps |= D3DPTEXTURECAPS_POW2; break;
  }
  c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                        D3DPTFILTERCAPS_MAGFLINEAR;
  c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_INDEPENDENTUV;
  c.MaxTextureWidth = c.MaxTextureHeight = 4096;
  c.MaxTextureRepeat = 8192;
  c.MaxTextureAspectRatio = 4096;
  c.MaxAnisotropy = 1;
  c.MaxVertexW = 1.0f;
  c.GuardBandLeft = c.GuardBandTop = -16384.0f;
  c.GuardBandRight = c.GuardBandBottom = 16384.0f;
  c.FVFCaps = 1;
  c.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE;
  c.MaxTextureBlendStages = 1;
  c.MaxSimultaneousTextures = 1;
  c.MaxPrimitiveCount = 0xFFFFF;
  c.MaxVertexIndex = 0xFFFFF;
  c.MaxStreams = 1;
  c.MaxStreamStride = 255;
  c.VertexShaderVersion = D3DVS_VERSION(0, 0);
  c.PixelShaderVersion = D3DPS_VERSION(0, 0);
  c.MasterAdapterOrdinal = s.ordinal;
  c.NumberOfAdaptersInGroup = 1;
  c.NumSimultaneousRTs = 1;
  return c;
}

bool has_blend_op(const D3DCAPS9& caps) { return (caps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP) != 0; }
bool conditional_npot(const D3DCAPS9& caps) { return (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0; }
bool pow2_only(const D3DCAPS9& caps) {
  // True only for POW2 set with NONPOW2CONDITIONAL clear.
  return (caps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL)) == D3DPTEXTURECAPS_POW2;
}

UINT adapter_ordinal() {
  std::lock_guard<std::mutex> lock(settings_mutex());
  return settings().ordinal;
}
UINT refresh_rate() {
  std::lock_guard<std::mutex> lock(settings_mutex());
  return settings().refresh;
}
bool direct3d_available() {
  std::lock_guard<std::mutex> lock(settings_mutex());
  return settings().available;
}
win32::d3d9::AdapterIdentity adapter_identity() {
  std::lock_guard<std::mutex> lock(settings_mutex());
  return settings().identity;
}

bool injected(Call call, HRESULT* result) {
  std::lock_guard<std::mutex> lock(settings_mutex());
  Injection& in = settings().injections[static_cast<int>(call)];
  // A count of 0 disables the entry, whatever its skip.
  if (in.count == 0) return false;
  if (in.skip > 0) {
    --in.skip;
    return false;
  }
  // A negative count is never decremented, so it forces every call. Example: count 2, skip 1 lets
  // the first call pass, forces the next two and then stops.
  if (in.count > 0) --in.count;
  *result = in.result;
  return true;
}

bool present_loses_device(int* lost_answers) {
  std::lock_guard<std::mutex> lock(settings_mutex());
  Settings& s = settings();
  // Counts presents down: with n = 3 the first two return false and the third returns true with
  // loss_answers; the counter then stays at 0, so no further loss follows.
  if (s.presents_until_loss <= 0) return false;
  if (--s.presents_until_loss > 0) return false;
  *lost_answers = s.loss_answers;
  return true;
}

// ---- recorder -----------------------------------------------------------------------

bool recording() { return g_recording.load(std::memory_order_relaxed); }

void record(const char* method, std::vector<uint64_t> args, HRESULT result, const void* data, size_t size) {
  win32::d3d9::RecordedCall call;
  call.method = method;
  call.args = std::move(args);
  call.result = result;
  // Data is copied only when both pointer and size are nonzero.
  if (data && size) call.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  std::lock_guard<std::mutex> lock(record_mutex());
  // The call is built outside the lock; the flag is checked again under it, so a call racing
  // stop_recording is dropped.
  if (g_recording.load()) calls().push_back(std::move(call));
}

// ---- presented frames -------------------------------------------------------------

void note_presented(HWND window, const uint32_t* pixels, int width, int height, size_t stride) {
  std::lock_guard<std::mutex> lock(frames_mutex());
  // The window's entry is created on its first present.
  win32::d3d9::Frame& f = frames()[window];
  ++f.presents;
  f.width = width;
  f.height = height;
  f.pixels.resize(static_cast<size_t>(width) * height);
  // The source stride is in pixels; rows are packed to width, so the stored frame has no padding.
  for (int y = 0; y < height; ++y)
    std::copy_n(pixels + y * stride, width, f.pixels.begin() + static_cast<ptrdiff_t>(y) * width);
}

// ---- live devices ---------------------------------------------------------------------

namespace {
std::mutex& devices_mutex() {
  static std::mutex m;
  return m;
}
std::set<Device*>& devices() {
  static std::set<Device*> d;
  return d;
}
}  // namespace

void register_device(Device* device, bool alive) {
  std::lock_guard<std::mutex> lock(devices_mutex());
  // `alive` false removes the device; erasing an unknown pointer does nothing.
  if (alive)
    devices().insert(device);
  else
    devices().erase(device);
}

}  // namespace win32::d3d9

namespace win32::seams::d3d9 {

using win32::d3d9::settings;
using win32::d3d9::settings_mutex;

// Restores settings, stops and clears the recorder and forgets frames, taking each lock
// separately; the set of live devices is kept.
void reset() {
  {
    std::lock_guard<std::mutex> lock(settings_mutex());
    settings() = win32::d3d9::Settings{};
  }
  stop_recording();
  clear_recorded_calls();
  std::lock_guard<std::mutex> lock(win32::d3d9::frames_mutex());
  win32::d3d9::frames().clear();
}

void set_caps_profile(CapsProfile profile, bool blend_op) {
  std::lock_guard<std::mutex> lock(settings_mutex());
  settings().profile = profile;
  settings().blend_op = blend_op;
}

void set_adapter_identity(const AdapterIdentity& identity) {
  std::lock_guard<std::mutex> lock(settings_mutex());
  settings().identity = identity;
}

void set_adapter_ordinal(uint32_t ordinal) {
  std::lock_guard<std::mutex> lock(settings_mutex());
  settings().ordinal = ordinal;
}

void set_refresh_rate(uint32_t hz) {
  std::lock_guard<std::mutex> lock(settings_mutex());
  settings().refresh = hz;
}

void set_direct3d_available(bool available) {
  std::lock_guard<std::mutex> lock(settings_mutex());
  settings().available = available;
}

void inject_result(Call call, int32_t result, int count, int skip) {
  std::lock_guard<std::mutex> lock(settings_mutex());
  // A negative skip becomes 0; the count is stored as given, so a negative one forces every call.
  settings().injections[static_cast<int>(call)] = win32::d3d9::Injection{result, count, std::max(skip, 0)};
}

void lose_device_at_present(int n, int lost_answers) {
  std::lock_guard<std::mutex> lock(settings_mutex());
  // n of zero or less plans no loss.
  settings().presents_until_loss = std::max(n, 0);
  settings().loss_answers = std::max(lost_answers, 0);
}

void lose_devices(int lost_answers) {
  std::lock_guard<std::mutex> lock(win32::d3d9::devices_mutex());
  // Every registered device is lost while the device lock is held.
  for (win32::d3d9::Device* d : win32::d3d9::devices()) d->lose(std::max(lost_answers, 0));
}

void start_recording() { win32::d3d9::g_recording = true; }
void stop_recording() { win32::d3d9::g_recording = false; }

std::vector<RecordedCall> recorded_calls() {
  std::lock_guard<std::mutex> lock(win32::d3d9::record_mutex());
  // Returns a copy, so the caller can read it while recording goes on.
  return win32::d3d9::calls();
}

void clear_recorded_calls() {
  std::lock_guard<std::mutex> lock(win32::d3d9::record_mutex());
  win32::d3d9::calls().clear();
}

Frame presented(HWND__* window) {
  std::lock_guard<std::mutex> lock(win32::d3d9::frames_mutex());
  auto it = win32::d3d9::frames().find(window);
  // A window never presented yields an empty Frame.
  return it == win32::d3d9::frames().end() ? Frame{} : it->second;
}

size_t live_devices() {
  std::lock_guard<std::mutex> lock(win32::d3d9::devices_mutex());
  return win32::d3d9::devices().size();
}

size_t live_resources(IDirect3DDevice9* device) {
  // A null device reports 0.
  return device ? static_cast<win32::d3d9::Device*>(device)->resources() : 0;
}

}  // namespace win32::seams::d3d9
