// The software device: validation of every call, render states, bindings,
// the scene, drawing through the rasteriser, copies between surfaces, the
// lost-device rules and Present into the window's pixels.
#include "d3d9_device.h"

#include <algorithm>
#include <new>

#include "user_frame.h"
#include "user_internal.h"

namespace win32::d3d9 {
namespace {

// The largest back-buffer side allowed: complete_params refuses an explicit size above it and
// clamps a size taken from the client area to it.
constexpr UINT kMaxBackBuffer = 8192;
// 256 << 20 bytes, reported as is by GetAvailableTextureMem on the owner thread; nothing in this
// file lowers it as textures are made.
constexpr UINT kTextureMemory = 256u << 20;

// The overlap of two rectangles, with an empty overlap collapsed to {0,0,0,0} so callers can test
// right > left. Example: {0,0,100,50} with {80,40,200,90} gives {80,40,100,50}; {0,0,10,10} with
// {20,20,30,30} has left 20 >= right 10 and gives all zeros.
RECT intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) r = RECT{0, 0, 0, 0};
  return r;
}

// Zero is not a power of two; v & (v - 1) clears the lowest set bit, so 64 & 63 is 0 while 48 & 47
// is 32.
bool is_pow2(UINT v) { return v && (v & (v - 1)) == 0; }

// The blend factors SetRenderState accepts for D3DRS_SRCBLEND and D3DRS_DESTBLEND; any other value
// is refused there.
bool served_blend(DWORD v) {
  return v == D3DBLEND_ZERO || v == D3DBLEND_ONE || v == D3DBLEND_INVSRCALPHA || v == D3DBLEND_DESTCOLOR ||
         v == D3DBLEND_INVDESTCOLOR;
}

// The colour and alpha operations SetTextureStageState accepts for stage 0.
bool served_op(DWORD v) {
  return v == D3DTOP_DISABLE || v == D3DTOP_SELECTARG1 || v == D3DTOP_SELECTARG2 || v == D3DTOP_MODULATE;
}

// The arguments SetTextureStageState accepts for the four argument slots of stage 0.
bool served_arg(DWORD v) { return v == D3DTA_DIFFUSE || v == D3DTA_CURRENT || v == D3DTA_TEXTURE; }

// Bytes per vertex for the two formats SetFVF accepts: four position floats (16) plus a diffuse
// DWORD (4) make 20, and one texture coordinate pair adds 8 for 28. Any other value also gets 20,
// but DrawPrimitiveUP calls this only once _fvf is non-zero.
size_t vertex_size(DWORD fvf) { return fvf == (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1) ? 28 : 20; }

// Checks presentation parameters and fills in what Direct3D 9 fills in:
// the back-buffer size from the window's client area, one back buffer, the
// display's format.
HRESULT complete_params(HWND focus, D3DPRESENT_PARAMETERS* p) {
  // With no device window given, the focus window stands in, both for the checks here and for the
  // client-area size below.
  const HWND window = p->hDeviceWindow ? p->hDeviceWindow : focus;
  if (!window || !IsWindow(window)) return D3DERR_INVALIDCALL;
  // Full-screen and an automatic depth buffer are unsupported rather than malformed, hence
  // D3DERR_NOTAVAILABLE instead of D3DERR_INVALIDCALL.
  if (!p->Windowed || p->EnableAutoDepthStencil) return D3DERR_NOTAVAILABLE;
  if (p->SwapEffect != D3DSWAPEFFECT_COPY && p->SwapEffect != D3DSWAPEFFECT_DISCARD) return D3DERR_INVALIDCALL;
  // A count of 0 or 1 passes; 0 is turned into 1 further down.
  if (p->BackBufferCount > 1 || p->MultiSampleType != D3DMULTISAMPLE_NONE || p->FullScreen_RefreshRateInHz != 0)
    return D3DERR_INVALIDCALL;
  if (p->Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) return D3DERR_INVALIDCALL;
  if (p->BackBufferFormat != D3DFMT_UNKNOWN && p->BackBufferFormat != D3DFMT_X8R8G8B8 &&
      p->BackBufferFormat != D3DFMT_A8R8G8B8)
    return D3DERR_INVALIDCALL;
  if (p->PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT && p->PresentationInterval != D3DPRESENT_INTERVAL_ONE &&
      p->PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE)
    return D3DERR_INVALIDCALL;
  // Explicit sizes are checked before any zero side is filled in, so a derived size never meets
  // this test.
  if (p->BackBufferWidth > kMaxBackBuffer || p->BackBufferHeight > kMaxBackBuffer) return D3DERR_INVALIDCALL;
  // Each zero side is filled in on its own: width 0 and height 600 with an 800x500 client area
  // give 800x600. The clamp to 1..kMaxBackBuffer keeps an empty or minimised client area at one
  // pixel.
  if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) {
    RECT client{};
    GetClientRect(window, &client);
    const UINT w = static_cast<UINT>(std::clamp<LONG>(client.right - client.left, 1, kMaxBackBuffer));
    const UINT h = static_cast<UINT>(std::clamp<LONG>(client.bottom - client.top, 1, kMaxBackBuffer));
    if (p->BackBufferWidth == 0) p->BackBufferWidth = w;
    if (p->BackBufferHeight == 0) p->BackBufferHeight = h;
  }
  if (p->BackBufferCount == 0) p->BackBufferCount = 1;
  if (p->BackBufferFormat == D3DFMT_UNKNOWN) p->BackBufferFormat = D3DFMT_X8R8G8B8;
  return D3D_OK;
}

}  // namespace

// ---- creation and lifetime --------------------------------------------------------

HRESULT Device::create(Direct3D* d3d, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS* params, Device** out) {
  // Works on a copy so the caller's parameters stay untouched on any failure; they are written
  // back only once the device exists.
  D3DPRESENT_PARAMETERS p = *params;
  const HRESULT r = complete_params(focus, &p);
  if (FAILED(r)) return r;
  // The pixel plane is allocated before the device, so running out of memory returns without a
  // device ever being registered.
  Plane plane;
  if (!plane.allocate(static_cast<int>(p.BackBufferWidth), static_cast<int>(p.BackBufferHeight)))
    return E_OUTOFMEMORY;
  Device* device = new (std::nothrow) Device(d3d, focus, flags, p);
  // The constructor cannot report a failed back-buffer allocation, so it is checked through _back;
  // deleting the device then unregisters it and leaves no binding, since _target was never set.
  if (!device || !device->_back) {
    delete device;
    return E_OUTOFMEMORY;
  }
  device->_back->plane() = std::move(plane);
  *params = p;
  *out = device;
  return D3D_OK;
}

// The creating thread becomes the owner; every entry point compares the calling thread with it
// through on_owner_thread.
Device::Device(Direct3D* d3d, HWND focus, DWORD flags, const D3DPRESENT_PARAMETERS& params)
    : _d3d(d3d), _thread(GetCurrentThreadId()), _focus(focus), _flags(flags), _params(params), _caps(current_caps()) {
  _d3d->AddRef();
  // The back buffer's surface is the first render target, and its lifetime stays bound for as long
  // as it is the target.
  _back = new (std::nothrow) BackBuffer(this, params.BackBufferFormat);
  if (_back) {
    _back->surface().set_size(params.BackBufferWidth, params.BackBufferHeight);
    _target = &_back->surface();
    _target->lifetime().bind();
  }
  // Must follow the target set-up: default_states sets the scissor from target_rect, which is the
  // back-buffer size only once _target is set.
  default_states();
  register_device(this, true);
}

// Unregisters first, then drops the texture, target and back-buffer bindings, and last the
// Direct3D reference taken in the constructor.
Device::~Device() {
  register_device(this, false);
  if (_texture) _texture->unbind();
  if (_target) _target->lifetime().unbind();
  if (_back) _back->unbind();
  _d3d->Release();
}

// Used both at creation and by a successful Reset: every render state is zeroed before the
// non-zero defaults are set, so no state set by the caller survives.
void Device::default_states() {
  std::fill(std::begin(_states), std::end(_states), 0u);
  _states[D3DRS_ZENABLE] = D3DZB_FALSE;
  _states[D3DRS_FILLMODE] = 3;  // solid
  _states[D3DRS_SHADEMODE] = 2;  // Gouraud
  _states[D3DRS_ZWRITEENABLE] = TRUE;
  _states[D3DRS_LASTPIXEL] = TRUE;
  _states[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  _states[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  _states[D3DRS_CULLMODE] = D3DCULL_CCW;
  _states[D3DRS_ZFUNC] = 4;  // less or equal
  _states[D3DRS_ALPHAFUNC] = 8;  // always
  _states[D3DRS_LIGHTING] = TRUE;
  _states[D3DRS_COLORWRITEENABLE] = 0xF;
  _states[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  _states[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  _states[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  _states[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
  _stage = StageSetup{};
  _address_u = _address_v = D3DTADDRESS_WRAP;
  _min_filter = _mag_filter = D3DTEXF_POINT;
  _fvf = 0;
  // The scissor covers the whole current target, so it must run after the target or its size has
  // changed.
  _scissor = target_rect();
}

bool Device::on_owner_thread() const { return GetCurrentThreadId() == _thread; }

// The full size of the current target; empty only when no target exists, which happens only if the
// back buffer could not be allocated.
RECT Device::target_rect() const {
  if (!_target) return RECT{0, 0, 0, 0};
  return RECT{0, 0, static_cast<LONG>(_target->desc().Width), static_cast<LONG>(_target->desc().Height)};
}

// The cast is unchecked; comparing the owner device turns null and other devices' surfaces into
// nullptr, which every caller treats as an invalid call.
Surface* Device::own_surface(IDirect3DSurface9* surface) const {
  // Every surface in the process is one of ours; it must also be this device's.
  auto* s = static_cast<Surface*>(surface);
  return s && s->device() == this ? s : nullptr;
}

// ---- the lost device --------------------------------------------------------------

void Device::lose(int lost_answers) { _pending_loss.store(std::max(lost_answers, 0)); }

// The atomic exchange reads and clears a pending loss in one step, with -1 meaning none, so each
// loss is applied once, on the owner thread, by the next call that checks. lose(2) gives kLost
// with two answers; lose(0) goes straight to kNotReset.
void Device::take_pending_loss() {
  const int answers = _pending_loss.exchange(-1);
  if (answers < 0) return;
  _health = answers > 0 ? Health::kLost : Health::kNotReset;
  _lost_answers = answers;
}

// Lost answers are counted down here and in Reset alike. With two answers: first call -> 1,
// DEVICELOST; second -> 0, the device moves to kNotReset and still answers DEVICELOST; third
// answers DEVICENOTRESET until a Reset succeeds.
HRESULT Device::TestCooperativeLevel() {
  if (!on_owner_thread()) return done("TestCooperativeLevel", D3DERR_INVALIDCALL);
  take_pending_loss();
  switch (_health) {
    case Health::kOk: return done("TestCooperativeLevel", D3D_OK);
    case Health::kLost:
      if (--_lost_answers <= 0) _health = Health::kNotReset;
      return done("TestCooperativeLevel", D3DERR_DEVICELOST);
    default: return done("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
  }
}

// A reset while answers remain only uses one of them up, like TestCooperativeLevel; nothing is
// changed until the lost answers are spent.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
  auto answer = [&](HRESULT r) { return done("Reset", r, params); };
  if (!on_owner_thread() || !params) return answer(D3DERR_INVALIDCALL);
  take_pending_loss();
  if (_health == Health::kLost) {
    if (--_lost_answers <= 0) _health = Health::kNotReset;
    return answer(D3DERR_DEVICELOST);
  }
  // From here a failed reset leaves the device waiting for another one.
  HRESULT forced;
  // A forced failure leaves the device waiting for another reset; a forced success returns at once
  // with health and bindings unchanged.
  if (injected(Call::kReset, &forced)) {
    if (FAILED(forced)) _health = Health::kNotReset;
    return answer(forced);
  }
  // Again a copy, so the caller's parameters change only on success.
  D3DPRESENT_PARAMETERS p = *params;
  HRESULT r = complete_params(_focus, &p);
  // Nothing of the default pool may be held by the caller: textures, render
  // targets, the back buffer.
  if (SUCCEEDED(r) && _default_held.load() > 0) r = D3DERR_INVALIDCALL;
  Plane plane;
  if (SUCCEEDED(r) && !plane.allocate(static_cast<int>(p.BackBufferWidth), static_cast<int>(p.BackBufferHeight)))
    r = E_OUTOFMEMORY;
  // Any failure (bad parameters, held default-pool resources, no memory) leaves the device in
  // kNotReset, so Present answers DEVICELOST and TestCooperativeLevel DEVICENOTRESET until a later
  // Reset succeeds.
  if (FAILED(r)) {
    _health = Health::kNotReset;
    return answer(r);
  }
  // A reset drops the bound texture, just as a fresh device has none.
  if (_texture) {
    _texture->unbind();
    _texture = nullptr;
  }
  // The back buffer becomes the target again; the new binding is taken before the old one is
  // dropped, the same order SetRenderTarget keeps.
  if (_target != &_back->surface()) {
    _back->surface().lifetime().bind();
    _target->lifetime().unbind();
    _target = &_back->surface();
  }
  // The new plane and size are set before default_states so that the reset scissor covers the new
  // back-buffer size.
  _back->plane() = std::move(plane);
  _back->surface().set_size(p.BackBufferWidth, p.BackBufferHeight);
  _params = p;
  *params = p;
  // A scene left open before the reset is closed, so BeginScene is accepted next.
  _in_scene = false;
  default_states();
  _health = Health::kOk;
  return answer(D3D_OK);
}

// ---- presentation -----------------------------------------------------------------

HRESULT Device::Present(const RECT* source, const RECT* dest, HWND override_window, const RGNDATA* dirty) {
  // Every answer is passed to done with the call's arguments, so each return path records the same
  // arguments.
  auto answer = [&](HRESULT r) { return done("Present", r, source, dest, override_window, dirty); };
  if (!on_owner_thread()) return answer(D3DERR_INVALIDCALL);
  take_pending_loss();
  // Both kLost and kNotReset answer DEVICELOST here; only TestCooperativeLevel and Reset tell them
  // apart.
  if (_health != Health::kOk) return answer(D3DERR_DEVICELOST);
  HRESULT forced;
  // A forced DEVICELOST marks the device lost with one answer: the next TestCooperativeLevel
  // answers DEVICELOST and moves it to kNotReset. Any other forced result returns without copying
  // pixels.
  if (injected(Call::kPresent, &forced)) {
    if (forced == D3DERR_DEVICELOST) {
      _health = Health::kLost;
      _lost_answers = 1;
    }
    return answer(forced);
  }
  // present_loses_device may change the answer count; zero answers put the device straight into
  // kNotReset.
  int answers = 1;
  if (present_loses_device(&answers)) {
    _health = answers > 0 ? Health::kLost : Health::kNotReset;
    _lost_answers = answers;
    return answer(D3DERR_DEVICELOST);
  }
  // Whole-frame copies only.
  if (source || dest || dirty) return answer(D3DERR_INVALIDCALL);
  // The target window is the override if given, else the device window, else the focus window.
  const HWND window = override_window ? override_window : (_params.hDeviceWindow ? _params.hDeviceWindow : _focus);
  if (!IsWindow(window)) return answer(D3DERR_INVALIDCALL);

  const Plane& back = _back->plane();
  // The client area's position inside the top-level frame, used to shift back-buffer coordinates
  // into frame pixels.
  const POINT offset = user::offset_in_top(window);
  const RECT visible = user::visible_client_rect(window);
  // Only the part of the client area that is visible and also covered by the back buffer is
  // copied.
  const RECT area = intersect(visible, RECT{0, 0, back.width, back.height});
  RECT in_top{0, 0, 0, 0};
  {
    // The frame access lives only in this block, so it ends before note_presented and
    // mark_presented run.
    user::FrameAccess frame(window);
    if (!frame) return answer(D3DERR_INVALIDCALL);
    // Shifts the area into frame coordinates and clips it to the frame. Example: a 640x480 back
    // buffer, offset (8,31), visible client {0,0,640,480} and a 656x519 frame give {8,31,648,511};
    // frame row 31 reads back-buffer row 0 from column 0.
    const RECT drawn = intersect(RECT{area.left + offset.x, area.top + offset.y, area.right + offset.x,
                                      area.bottom + offset.y},
                                 RECT{0, 0, frame.width(), frame.height()});
    for (LONG y = drawn.top; y < drawn.bottom; ++y) {
      const uint32_t* from = back.row(y - offset.y) + (drawn.left - offset.x);
      uint32_t* to = frame.pixels() + static_cast<size_t>(y) * frame.stride_px() + drawn.left;
      // The alpha byte of every copied pixel is cleared; only the colour reaches the window.
      for (LONG x = 0; x < drawn.right - drawn.left; ++x) to[x] = from[x] & 0x00FFFFFFu;
    }
    in_top = drawn;
  }
  // Handed the whole back buffer, even when no part of it was visible.
  note_presented(window, back.pixels.data(), back.width, back.height, static_cast<size_t>(back.stride));
  // The window is marked only when some pixels were actually copied.
  if (in_top.right > in_top.left) user::mark_presented(window, &in_top);
  return answer(D3D_OK);
}

// ---- queries ------------------------------------------------------------------------

UINT Device::GetAvailableTextureMem() {
  // Off the owner thread the answer is 0 rather than an error code, since the method returns a
  // UINT.
  const UINT r = on_owner_thread() ? kTextureMemory : 0;
  if (recording()) record("GetAvailableTextureMem", {}, static_cast<HRESULT>(r));
  return r;
}

// On failure a given out-pointer is still cleared; on success the caller receives its own
// reference.
HRESULT Device::GetDirect3D(IDirect3D9** d3d) {
  if (!d3d || !on_owner_thread()) {
    if (d3d) *d3d = nullptr;
    return done("GetDirect3D", D3DERR_INVALIDCALL, d3d);
  }
  _d3d->AddRef();
  *d3d = _d3d;
  return done("GetDirect3D", D3D_OK, d3d);
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) {
  if (!caps || !on_owner_thread()) return done("GetDeviceCaps", D3DERR_INVALIDCALL, caps);
  *caps = _caps;
  return done("GetDeviceCaps", D3D_OK, caps);
}

// The out-pointer is cleared before any other check, so it is null on every failure after the null
// test.
HRESULT Device::GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) {
  auto answer = [&](HRESULT r) { return done("GetBackBuffer", r, swap_chain, index, type, surface); };
  if (!surface) return answer(D3DERR_INVALIDCALL);
  *surface = nullptr;
  // Only back buffer 0 of swap chain 0 exists, and only as a mono buffer.
  if (!on_owner_thread() || swap_chain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO)
    return answer(D3DERR_INVALIDCALL);
  // The caller gets a reference of its own, to release when done.
  _back->surface().AddRef();
  *surface = &_back->surface();
  return answer(D3D_OK);
}

// ---- resources ----------------------------------------------------------------------

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, HANDLE* shared) {
  auto answer = [&](HRESULT r) {
    return done("CreateTexture", r, width, height, levels, usage, format, pool, texture, shared);
  };
  // The out-pointer is cleared first, so every later failure leaves it null.
  if (!texture) return answer(D3DERR_INVALIDCALL);
  *texture = nullptr;
  if (!on_owner_thread()) return answer(D3DERR_INVALIDCALL);
  HRESULT forced;
  if (injected(Call::kCreateTexture, &forced)) return answer(forced);
  // Shared handles, mip chains and any format but A8R8G8B8 are refused; every texture has exactly
  // one level.
  if (shared || levels != 1 || format != D3DFMT_A8R8G8B8) return answer(D3DERR_INVALIDCALL);
  if (width == 0 || height == 0 || width > _caps.MaxTextureWidth || height > _caps.MaxTextureHeight)
    return answer(D3DERR_INVALIDCALL);
  // Where the caps demand powers of two, a side such as 100 is refused while 128 passes.
  if (pow2_only(_caps) && (!is_pow2(width) || !is_pow2(height))) return answer(D3DERR_INVALIDCALL);
  // A render-target texture must live in the default pool; any other usage flag is refused, and
  // plain textures may use the default, managed or system-memory pool.
  if (usage == D3DUSAGE_RENDERTARGET) {
    if (pool != D3DPOOL_DEFAULT) return answer(D3DERR_INVALIDCALL);
  } else if (usage != 0 || (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)) {
    return answer(D3DERR_INVALIDCALL);
  }
  Plane plane;
  if (!plane.allocate(static_cast<int>(width), static_cast<int>(height))) return answer(E_OUTOFMEMORY);
  // The description keeps the usage and pool as asked; these later decide what UpdateSurface and
  // GetRenderTargetData accept.
  const D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE, 0, width, height};
  Texture* made = new (std::nothrow) Texture(this, desc, std::move(plane));
  if (!made) return answer(E_OUTOFMEMORY);
  *texture = made;
  return answer(D3D_OK);
}

HRESULT Device::UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                              const POINT* dest_point) {
  auto answer = [&](HRESULT r) { return done("UpdateSurface", r, source, source_rect, dest, dest_point); };
  if (!on_owner_thread()) return answer(D3DERR_INVALIDCALL);
  HRESULT forced;
  if (injected(Call::kUpdateSurface, &forced)) return answer(forced);
  Surface* from = own_surface(source);
  Surface* to = own_surface(dest);
  // Copies go only from a system-memory surface to a default-pool surface of this device, and
  // neither may be locked.
  if (!from || !to || from->desc().Pool != D3DPOOL_SYSTEMMEM || to->desc().Pool != D3DPOOL_DEFAULT ||
      from->locked() || to->locked())
    return answer(D3DERR_INVALIDCALL);
  const Plane& src = from->plane();
  Plane& dst = to->plane();
  RECT r{0, 0, src.width, src.height};
  // A given source rectangle must be non-empty and lie inside the source plane; without one the
  // whole plane is copied.
  if (source_rect) {
    r = *source_rect;
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > src.width ||
        r.bottom > src.height)
      return answer(D3DERR_INVALIDCALL);
  }
  const POINT at = dest_point ? *dest_point : POINT{0, 0};
  // Widened to 64 bits so a huge destination point cannot overflow past the bounds check. Example:
  // source {10,20,30,40} at (5,5) copies 20x20 pixels, source row 20 landing on destination row 5
  // from column 5.
  if (at.x < 0 || at.y < 0 || int64_t{at.x} + (r.right - r.left) > dst.width ||
      int64_t{at.y} + (r.bottom - r.top) > dst.height)
    return answer(D3DERR_INVALIDCALL);
  for (LONG y = r.top; y < r.bottom; ++y)
    std::copy(src.row(y) + r.left, src.row(y) + r.right, dst.row(at.y + (y - r.top)) + at.x);
  return answer(D3D_OK);
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* dest) {
  auto answer = [&](HRESULT r) { return done("GetRenderTargetData", r, target, dest); };
  if (!on_owner_thread()) return answer(D3DERR_INVALIDCALL);
  HRESULT forced;
  if (injected(Call::kGetRenderTargetData, &forced)) return answer(forced);
  Surface* from = own_surface(target);
  Surface* to = own_surface(dest);
  // The pixels stay readable while the device is lost, so caches can be saved.
  if (!from || !to || !from->is_render_target() || to->desc().Pool != D3DPOOL_SYSTEMMEM || to->locked() ||
      from->desc().Width != to->desc().Width || from->desc().Height != to->desc().Height)
    return answer(D3DERR_INVALIDCALL);
  const Plane& src = from->plane();
  Plane& dst = to->plane();
  for (int y = 0; y < src.height; ++y) std::copy(src.row(y), src.row(y) + src.width, dst.row(y));
  return answer(D3D_OK);
}

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* target) {
  auto answer = [&](HRESULT r) { return done("SetRenderTarget", r, index, target); };
  // own_surface refuses null and other devices' surfaces, so unbinding the render target this way
  // is not possible.
  Surface* s = own_surface(target);
  if (!on_owner_thread() || index != 0 || !s || !s->is_render_target()) return answer(D3DERR_INVALIDCALL);
  // Setting the current target again changes no binding; otherwise the new one is bound before the
  // old one is dropped.
  if (s != _target) {
    s->lifetime().bind();
    Surface* old = _target;
    _target = s;
    old->lifetime().unbind();
  }
  // A new target brings a scissor rectangle of its own size.
  _scissor = target_rect();
  return answer(D3D_OK);
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** target) {
  auto answer = [&](HRESULT r) { return done("GetRenderTarget", r, index, target); };
  if (!target) return answer(D3DERR_INVALIDCALL);
  *target = nullptr;
  if (!on_owner_thread()) return answer(D3DERR_INVALIDCALL);
  // A slot other than 0 is reported as not found rather than invalid.
  if (index != 0) return answer(D3DERR_NOTFOUND);
  _target->AddRef();
  *target = _target;
  return answer(D3D_OK);
}

// ---- the scene ----------------------------------------------------------------------

HRESULT Device::BeginScene() {
  // Nested scenes are refused; DrawPrimitiveUP draws only while a scene is open.
  if (!on_owner_thread() || _in_scene) return done("BeginScene", D3DERR_INVALIDCALL);
  _in_scene = true;
  return done("BeginScene", D3D_OK);
}

HRESULT Device::EndScene() {
  if (!on_owner_thread() || !_in_scene) return done("EndScene", D3DERR_INVALIDCALL);
  _in_scene = false;
  return done("EndScene", D3D_OK);
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  auto answer = [&](HRESULT r) {
    // The bytes handed to done_data are capped: at 0x10000 rectangles or more, or with none, no
    // rectangle data is passed.
    const size_t size = rects && count < 0x10000 ? count * sizeof(D3DRECT) : 0;
    return done_data("Clear", r, rects, size, count, rects, flags, color, z, stencil);
  };
  // The count and the rectangle pointer must agree: both zero and null, or both set.
  if (!on_owner_thread() || (count > 0) != (rects != nullptr)) return answer(D3DERR_INVALIDCALL);
  // No depth or stencil buffer.
  if (flags & ~DWORD{D3DCLEAR_TARGET}) return answer(D3DERR_INVALIDCALL);
  take_pending_loss();
  // Clearing nothing, or clearing on a lost device, succeeds without touching any pixel.
  if (!(flags & D3DCLEAR_TARGET) || _health != Health::kOk) return answer(D3D_OK);
  RECT area = target_rect();
  if (_states[D3DRS_SCISSORTESTENABLE]) area = intersect(area, _scissor);
  // With no rectangles the whole (possibly scissored) target is filled; otherwise each rectangle
  // is clipped to that area first, so {-10,-10,20,20} on a 640x480 target fills {0,0,20,20}.
  if (count == 0) {
    fill_rect(_target->plane(), area, color);
  } else {
    for (DWORD i = 0; i < count; ++i)
      fill_rect(_target->plane(), intersect(area, RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}), color);
  }
  return answer(D3D_OK);
}

// ---- states -------------------------------------------------------------------------

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  auto answer = [&](HRESULT r) { return done_data("SetTransform", r, matrix, matrix ? sizeof *matrix : 0, state, matrix); };
  const DWORD s = static_cast<DWORD>(state);
  // Only view, projection, the eight texture matrices and world matrices 0..255 (states 256..511)
  // are known; an unknown state or null matrix is refused, and a known matrix is not stored.
  const bool known = s == D3DTS_VIEW || s == D3DTS_PROJECTION || (s >= D3DTS_TEXTURE0 && s <= D3DTS_TEXTURE7) ||
                     (s >= 256 && s < 512);
  // Pre-transformed vertices never meet the matrices: they are accepted only.
  return answer(on_owner_thread() && matrix && known ? D3D_OK : D3DERR_INVALIDCALL);
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  auto answer = [&](HRESULT r) { return done("SetRenderState", r, state, value); };
  const DWORD s = static_cast<DWORD>(state);
  // The bound keeps the index inside _states; any known index not listed below is stored
  // unchecked.
  if (!on_owner_thread() || s >= kStates) return answer(D3DERR_INVALIDCALL);
  bool served = true;
  switch (s) {
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND: served = served_blend(value); break;
    case D3DRS_BLENDOP:
      // MIN and MAX pass only when the caps report blend operations; ADD always passes.
      served = value == D3DBLENDOP_ADD ||
               ((value == D3DBLENDOP_MIN || value == D3DBLENDOP_MAX) && has_blend_op(_caps));
      break;
    // Only D3DCULL_NONE through D3DCULL_CCW are valid cull modes.
    case D3DRS_CULLMODE: served = value >= D3DCULL_NONE && value <= D3DCULL_CCW; break;
    // Tests and effects the device does not have are refused when switched on.
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_STENCILENABLE:
    case D3DRS_FOGENABLE:
    case D3DRS_SEPARATEALPHABLENDENABLE: served = value == FALSE; break;
    // Every colour channel must stay writable; masking channels is refused.
    case D3DRS_COLORWRITEENABLE: served = value == 0xF; break;
    default: break;
  }
  if (!served) return answer(D3DERR_INVALIDCALL);
  _states[s] = value;
  return answer(D3D_OK);
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  const DWORD s = static_cast<DWORD>(state);
  if (!on_owner_thread() || !value || s >= kStates) return done("GetRenderState", D3DERR_INVALIDCALL, state, value);
  *value = _states[s];
  return done("GetRenderState", D3D_OK, state, value);
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  auto answer = [&](HRESULT r) { return done("SetTexture", r, stage, texture); };
  // Stages 0 to 7 are valid indices, but only stage 0 can hold a texture.
  if (!on_owner_thread() || stage >= 8) return answer(D3DERR_INVALIDCALL);
  // One texture stage: the others take no texture.
  if (stage > 0) return answer(texture ? D3DERR_INVALIDCALL : D3D_OK);
  // The cast is unchecked; the device comparison refuses textures made by another device, and null
  // unbinds stage 0.
  Texture* t = static_cast<Texture*>(texture);
  if (t && t->device() != this) return answer(D3DERR_INVALIDCALL);
  // The new texture is bound before the old one is dropped, and setting the same texture again
  // changes nothing.
  if (t != _texture) {
    if (t) t->bind();
    Texture* old = _texture;
    _texture = t;
    if (old) old->unbind();
  }
  return answer(D3D_OK);
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  auto answer = [&](HRESULT r) { return done("SetTextureStageState", r, stage, type, value); };
  if (!on_owner_thread() || stage >= 8) return answer(D3DERR_INVALIDCALL);
  if (stage > 0) return answer(D3D_OK);  // stages beyond the first are not drawn
  // Only the operations and arguments are checked and stored; any other stage state is accepted
  // and dropped.
  switch (type) {
    case D3DTSS_COLOROP:
    case D3DTSS_ALPHAOP:
      if (!served_op(value)) return answer(D3DERR_INVALIDCALL);
      (type == D3DTSS_COLOROP ? _stage.color_op : _stage.alpha_op) = value;
      break;
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
      if (!served_arg(value)) return answer(D3DERR_INVALIDCALL);
      (type == D3DTSS_COLORARG1   ? _stage.color_arg1
       : type == D3DTSS_COLORARG2 ? _stage.color_arg2
       : type == D3DTSS_ALPHAARG1 ? _stage.alpha_arg1
                                  : _stage.alpha_arg2) = value;
      break;
    default: break;
  }
  return answer(D3D_OK);
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  auto answer = [&](HRESULT r) { return done("SetSamplerState", r, sampler, type, value); };
  if (!on_owner_thread() || sampler >= 8) return answer(D3DERR_INVALIDCALL);
  if (sampler > 0) return answer(D3D_OK);
  // Wrap or clamp addressing and point or linear filtering are stored for stage 0; other sampler
  // states are accepted without being kept.
  switch (type) {
    case D3DSAMP_ADDRESSU:
    case D3DSAMP_ADDRESSV:
      if (value != D3DTADDRESS_WRAP && value != D3DTADDRESS_CLAMP) return answer(D3DERR_INVALIDCALL);
      (type == D3DSAMP_ADDRESSU ? _address_u : _address_v) = value;
      break;
    case D3DSAMP_MINFILTER:
    case D3DSAMP_MAGFILTER:
      if (value != D3DTEXF_POINT && value != D3DTEXF_LINEAR) return answer(D3DERR_INVALIDCALL);
      (type == D3DSAMP_MINFILTER ? _min_filter : _mag_filter) = value;
      break;
    case D3DSAMP_MIPFILTER:
      // The mip filter is checked but not stored, as every texture has a single level.
      if (value > D3DTEXF_LINEAR) return answer(D3DERR_INVALIDCALL);
      break;
    default: break;
  }
  return answer(D3D_OK);
}

HRESULT Device::SetScissorRect(const RECT* rect) {
  auto answer = [&](HRESULT r) { return done_data("SetScissorRect", r, rect, rect ? sizeof *rect : 0, rect); };
  // Equal edges are allowed, so an empty scissor is accepted; with scissoring on, intersect then
  // leaves nothing to clear or draw.
  if (!on_owner_thread() || !rect || rect->left > rect->right || rect->top > rect->bottom)
    return answer(D3DERR_INVALIDCALL);
  _scissor = *rect;
  return answer(D3D_OK);
}

HRESULT Device::GetScissorRect(RECT* rect) {
  if (!on_owner_thread() || !rect) return done("GetScissorRect", D3DERR_INVALIDCALL, rect);
  *rect = _scissor;
  return done("GetScissorRect", D3D_OK, rect);
}

HRESULT Device::SetFVF(DWORD fvf) {
  // Only pre-transformed vertices with a diffuse colour, with or without one texture coordinate
  // pair, can be drawn.
  const bool served = fvf == (D3DFVF_XYZRHW | D3DFVF_DIFFUSE) || fvf == (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  if (!on_owner_thread() || !served) return done("SetFVF", D3DERR_INVALIDCALL, fvf);
  _fvf = fvf;
  return done("SetFVF", D3D_OK, fvf);
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader) {
  // The device makes no shaders, so only "none" can be set.
  return done("SetPixelShader", on_owner_thread() && !shader ? D3D_OK : D3DERR_INVALIDCALL, shader);
}

// ---- drawing ------------------------------------------------------------------------

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) {
  // A fan of count triangles uses count + 2 vertices, so count 2 at stride 28 reads 4 vertices,
  // 112 bytes. Zero marks bad input: no data, no triangles, too many, no FVF set or a stride
  // shorter than one vertex.
  const size_t bytes = data && count > 0 && count <= _caps.MaxPrimitiveCount && _fvf != 0 && stride >= vertex_size(_fvf)
                           ? (size_t{count} + 2) * stride
                           : 0;
  auto answer = [&](HRESULT r) { return done_data("DrawPrimitiveUP", r, data, bytes, type, count, data, stride); };
  // Only triangle fans, and only inside a scene.
  if (!on_owner_thread() || type != D3DPT_TRIANGLEFAN || bytes == 0 || !_in_scene) return answer(D3DERR_INVALIDCALL);
  // Sampling the target being drawn, or a texture being written, is refused.
  if (_texture && (_texture->locked() || &_texture->level() == _target)) return answer(D3DERR_INVALIDCALL);
  take_pending_loss();
  // Once the call is valid, a lost device answers success with nothing drawn.
  if (_health != Health::kOk) return answer(D3D_OK);

  DrawSetup setup;
  setup.target = &_target->plane();
  setup.clip = target_rect();
  if (_states[D3DRS_SCISSORTESTENABLE]) setup.clip = intersect(setup.clip, _scissor);
  setup.texture = _texture ? &_texture->plane() : nullptr;
  setup.stage = _stage;
  setup.linear = _mag_filter == D3DTEXF_LINEAR;
  setup.wrap_u = _address_u == D3DTADDRESS_WRAP;
  setup.wrap_v = _address_v == D3DTADDRESS_WRAP;
  // With conditional non-power-of-two support, a texture whose side is not a power of two is
  // always clamped, whatever addressing was set.
  if (_texture && conditional_npot(_caps) &&
      (!is_pow2(_texture->desc().Width) || !is_pow2(_texture->desc().Height)))
    setup.wrap_u = setup.wrap_v = false;  // the conditional rule: such textures only clamp
  setup.blend = _states[D3DRS_ALPHABLENDENABLE] != FALSE;
  setup.src_blend = _states[D3DRS_SRCBLEND];
  setup.dest_blend = _states[D3DRS_DESTBLEND];
  setup.blend_op = _states[D3DRS_BLENDOP];
  setup.cull = _states[D3DRS_CULLMODE];
  // The last argument tells the rasteriser whether each vertex carries a texture coordinate pair.
  draw_fan(setup, static_cast<const uint8_t*>(data), count, stride, _fvf & D3DFVF_TEX1);
  return answer(D3D_OK);
}

}  // namespace win32::d3d9
