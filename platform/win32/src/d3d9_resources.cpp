// Resources of the software device: pixel planes, the two reference counts,
// textures with their one level, and the back buffer.
#include <algorithm>
#include <new>

#include "d3d9_device.h"
#include "d3d9_internal.h"

namespace win32::d3d9 {

namespace {
// The state packs two counts into one 64-bit atomic: the low 32 bits count external (COM)
// references and the high 32 bits count internal bindings, so adding kBinding changes only the
// binding count.
constexpr uint64_t kExternal = 0xffffffffu;
constexpr uint64_t kBinding = uint64_t{1} << 32;

// Linear search; an empty list never matches.
bool is_iid(REFIID riid, std::initializer_list<const IID*> ids) {
  for (const IID* id : ids)
    if (riid == *id) return true;
  return false;
}
}  // namespace

// Width or height of zero or less fails and leaves the plane as it was.
bool Plane::allocate(int w, int h) {
  if (w <= 0 || h <= 0) return false;
  // Rows start 64 bytes apart, so code that assumes a pitch of width × 4
  // shows its fault here as it would on real hardware.
  const int s = (w + 15) & ~15;
  try {
    std::vector<uint32_t> fresh(static_cast<size_t>(s) * static_cast<size_t>(h), 0u);
    // The new buffer is built first and swapped in, so a failed allocation keeps the old pixels,
    // and the sizes are updated only after success.
    pixels.swap(fresh);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  width = w;
  height = h;
  stride = s;
  return true;
}

// All the initial external references together hold a single device reference, and in the default
// pool they count as one held default resource; with zero external references the device is not
// touched.
Lifetime::Lifetime(Device* device, uint32_t external, uint32_t bindings, bool default_pool)
    : _device(device), _default_pool(default_pool), _state((uint64_t{bindings} << 32) | external) {
  if (external > 0) {
    _device->AddRef();
    if (_default_pool) _device->note_default_held(1);
  }
}

Lifetime::~Lifetime() = default;

ULONG Lifetime::add_ref() {
  // The increment goes to the low half; only the step from zero to one external reference takes
  // the device reference. The return value is the new external count.
  const uint64_t old = _state.fetch_add(1);
  if ((old & kExternal) == 0) {
    _device->AddRef();
    if (_default_pool) _device->note_default_held(1);
  }
  return static_cast<ULONG>((old & kExternal) + 1);
}

ULONG Lifetime::release() {
  uint64_t old = _state.load();
  // The CAS loop lowers the external count only while it is nonzero, so an extra release changes
  // nothing and returns 0.
  do {
    if ((old & kExternal) == 0) return 0;  // released more often than referenced
  } while (!_state.compare_exchange_weak(old, old - 1));
  // The device and pool flag are copied first because `delete this` below ends the object's
  // lifetime.
  Device* const device = _device;
  const bool default_pool = _default_pool;
  const ULONG left = static_cast<ULONG>((old & kExternal) - 1);
  // Exactly 1 means one external reference and no bindings, so the object is freed. With a binding
  // still held, e.g. state (1 << 32) | 1, the object survives until unbind, but the device
  // reference is still dropped below.
  if (old == 1) delete this;
  if (left == 0) {
    if (default_pool) device->note_default_held(-1);
    device->Release();
  }
  return left;
}

void Lifetime::bind() { _state.fetch_add(kBinding); }

void Lifetime::unbind() {
  // Deletes only when the previous state was exactly one binding and no external references.
  if (_state.fetch_sub(kBinding) == kBinding) delete this;
}

// ---- surfaces -------------------------------------------------------------------

HRESULT Surface::QueryInterface(REFIID riid, void** out) {
  // E_POINTER for a null output; otherwise the output is cleared before the check, so a failed
  // query leaves null, and a success adds a reference for the caller.
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!is_iid(riid, {&IID_IUnknown, &IID_IDirect3DResource9, &IID_IDirect3DSurface9})) return E_NOINTERFACE;
  AddRef();
  *out = static_cast<IDirect3DSurface9*>(this);
  return S_OK;
}

HRESULT Surface::GetDevice(IDirect3DDevice9** device) {
  if (!device) return done("Surface.GetDevice", D3DERR_INVALIDCALL, device);
  // The caller receives its own device reference.
  this->device()->AddRef();
  *device = this->device();
  return done("Surface.GetDevice", D3D_OK, device);
}

HRESULT Surface::GetContainer(REFIID riid, void** container) {
  // A surface with a container (a texture level) asks it; one without (the back buffer) answers
  // with the device.
  if (!container) return D3DERR_INVALIDCALL;
  *container = nullptr;
  if (_container) return _container->QueryInterface(riid, container);
  return device()->QueryInterface(riid, container);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return done("Surface.GetDesc", D3DERR_INVALIDCALL, desc);
  *desc = _desc;
  return done("Surface.GetDesc", D3D_OK, desc);
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  // A surface without a container is the back buffer; the output is still zeroed.
  if (!_container) {  // the back buffer is not lockable
    if (locked) *locked = D3DLOCKED_RECT{};
    return done("Surface.LockRect", D3DERR_INVALIDCALL, locked, rect, flags);
  }
  return done("Surface.LockRect", _container->lock(locked, rect), locked, rect, flags);
}

HRESULT Surface::UnlockRect() {
  return done("Surface.UnlockRect", _container ? _container->unlock() : D3DERR_INVALIDCALL);
}

// The back buffer always reports unlocked.
bool Surface::locked() const { return _container && _container->locked(); }

// Starts with no external reference and one binding, so it takes no device reference, marks no
// default resource yet and lives until unbound; its surface has no container and a zeroed width
// and height.
BackBuffer::BackBuffer(Device* device, D3DFORMAT format)
    : Lifetime(device, 0, 1, true),
      _surface(this, nullptr, &_plane,
               D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                               D3DMULTISAMPLE_NONE, 0, 0, 0}) {}

// ---- textures -------------------------------------------------------------------

Texture::Texture(Device* device, const D3DSURFACE_DESC& desc, Plane&& plane)
    : Lifetime(device, 1, 0, desc.Pool == D3DPOOL_DEFAULT), _plane(std::move(plane)), _level(this, this, &_plane, desc) {
  // Paired with the destructor, so the device's count covers every texture still alive.
  device->note_resource(1);
}

Texture::~Texture() { device()->note_resource(-1); }

HRESULT Texture::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!is_iid(riid, {&IID_IUnknown, &IID_IDirect3DResource9, &IID_IDirect3DBaseTexture9, &IID_IDirect3DTexture9}))
    return E_NOINTERFACE;
  AddRef();
  *out = static_cast<IDirect3DTexture9*>(this);
  return S_OK;
}

HRESULT Texture::GetDevice(IDirect3DDevice9** device) {
  if (!device) return done("Texture.GetDevice", D3DERR_INVALIDCALL, device);
  this->device()->AddRef();
  *device = this->device();
  return done("Texture.GetDevice", D3D_OK, device);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  // A texture has only level 0.
  if (!desc || level != 0) return done("Texture.GetLevelDesc", D3DERR_INVALIDCALL, level, desc);
  *desc = this->desc();
  return done("Texture.GetLevelDesc", D3D_OK, level, desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  if (!surface) return done("Texture.GetSurfaceLevel", D3DERR_INVALIDCALL, level, surface);
  *surface = nullptr;
  if (level != 0) return done("Texture.GetSurfaceLevel", D3DERR_INVALIDCALL, level, surface);
  // The level surface shares the texture's counts, so the reference handed out is taken on the
  // texture.
  add_ref();
  *surface = &_level;
  return done("Texture.GetSurfaceLevel", D3D_OK, level, surface);
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level != 0) {
    if (locked) *locked = D3DLOCKED_RECT{};
    return done("Texture.LockRect", D3DERR_INVALIDCALL, level, locked, rect, flags);
  }
  return done("Texture.LockRect", lock(locked, rect), level, locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
  return done("Texture.UnlockRect", level == 0 ? unlock() : D3DERR_INVALIDCALL, level);
}

// Shared by Texture::LockRect and the level surface's LockRect.
HRESULT Texture::lock(D3DLOCKED_RECT* locked, const RECT* rect) {
  if (!locked) return D3DERR_INVALIDCALL;
  *locked = D3DLOCKED_RECT{};
  HRESULT forced;
  // An injected result comes before the state checks and fails even an otherwise valid lock.
  if (injected(Call::kLockRect, &forced)) return forced;
  // Default-pool textures cannot be locked, and nested locks are refused.
  if (desc().Pool == D3DPOOL_DEFAULT || _locked) return D3DERR_INVALIDCALL;
  RECT area{0, 0, _plane.width, _plane.height};
  if (rect) {
    // The rectangle must be non-empty and inside the plane, with right and bottom exclusive.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        rect->right > _plane.width || rect->bottom > _plane.height)
      return D3DERR_INVALIDCALL;
    area = *rect;
  }
  _locked = true;
  // Pitch is in bytes: a stride of 112 pixels gives 448, and a rectangle at left 3, top 2 starts
  // at pixel 3 of row 2.
  locked->Pitch = _plane.stride * 4;
  locked->pBits = _plane.row(area.top) + area.left;
  return D3D_OK;
}

HRESULT Texture::unlock() {
  if (!_locked) return D3DERR_INVALIDCALL;
  _locked = false;
  return D3D_OK;
}

}  // namespace win32::d3d9
