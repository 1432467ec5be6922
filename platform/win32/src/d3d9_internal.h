// The software Direct3D 9 device's shared parts: settings and injected
// results (process-wide, read by every object), the call recorder, pixel
// planes, and the lifetime rule of resources.
//
// Lifetime: a resource counts the caller's references (external) and the
// device's bindings (render target, texture stage, back buffer) apart. It
// holds a reference to its device while it has external references, and is
// freed when both counts reach zero, so a texture the caller released stays
// valid while it is bound and a device is never kept alive by its own
// bindings.
#pragma once

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "d3d9.h"
#include "win32/d3d9_adapter.h"

namespace win32::d3d9 {

// The adapter's capabilities under the current settings.
D3DCAPS9 current_caps();
bool has_blend_op(const D3DCAPS9& caps);
bool conditional_npot(const D3DCAPS9& caps);
bool pow2_only(const D3DCAPS9& caps);
UINT adapter_ordinal();
UINT refresh_rate();
bool direct3d_available();
win32::d3d9::AdapterIdentity adapter_identity();

// True (with the result) when an injected result replaces this call.
bool injected(Call call, HRESULT* result);
// Consumed by each Present of any device: true when this one loses the device
// (with the number of TestCooperativeLevel answers that say lost).
bool present_loses_device(int* lost_answers);

// The recorder.
bool recording();
void record(const char* method, std::vector<uint64_t> args, HRESULT result, const void* data = nullptr,
            size_t size = 0);

template <class T>
uint64_t arg(T value) {
  if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
    return reinterpret_cast<uintptr_t>(value);
  } else if constexpr (std::is_same_v<T, float>) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<uint64_t>(static_cast<std::underlying_type_t<T>>(value));
  } else {
    return static_cast<uint64_t>(value);
  }
}

// Answers `result` after recording the call.
template <class... A>
HRESULT done(const char* method, HRESULT result, A... args) {
  if (recording()) record(method, {arg(args)...}, result);
  return result;
}
template <class... A>
HRESULT done_data(const char* method, HRESULT result, const void* data, size_t size, A... args) {
  if (recording()) record(method, {arg(args)...}, result, data, size);
  return result;
}

// Frames presented into windows.
void note_presented(HWND window, const uint32_t* pixels, int width, int height, size_t stride);

// 32-bit pixels, B, G, R, A bytes in memory, rows `stride` pixels apart.
struct Plane {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint32_t> pixels;
  uint32_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * stride; }
  const uint32_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * stride; }
  // False when the memory cannot be had; the plane stays as it was.
  bool allocate(int w, int h);
};

class Device;

// The two reference counts of a resource, in one atomic word: external in
// the low half, bindings in the high half.
class Lifetime {
 public:
  ULONG add_ref();
  ULONG release();
  void bind();
  void unbind();
  uint32_t external() const { return static_cast<uint32_t>(_state.load() & 0xffffffffu); }
  Device* device() const { return _device; }

 protected:
  // Starts with `external` caller references (each holding the device) and
  // `bindings` device bindings.
  Lifetime(Device* device, uint32_t external, uint32_t bindings, bool default_pool);
  virtual ~Lifetime();

 private:
  Device* const _device;
  const bool _default_pool;
  std::atomic<uint64_t> _state;
};

class Texture;

// A surface: a level of a texture (whose references it shares) or the back
// buffer.
class Surface final : public IDirect3DSurface9 {
 public:
  Surface(Lifetime* life, Texture* container, Plane* plane, const D3DSURFACE_DESC& desc)
      : _life(life), _container(container), _plane(plane), _desc(desc) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return _life->add_ref(); }
  ULONG STDMETHODCALLTYPE Release() override { return _life->release(); }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** container) override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect() override;

  Plane& plane() { return *_plane; }
  const D3DSURFACE_DESC& desc() const { return _desc; }
  void set_size(UINT width, UINT height) {
    _desc.Width = width;
    _desc.Height = height;
  }
  Device* device() const { return _life->device(); }
  Lifetime& lifetime() const { return *_life; }
  Texture* container() const { return _container; }
  bool is_render_target() const { return (_desc.Usage & D3DUSAGE_RENDERTARGET) != 0; }
  bool locked() const;

 private:
  Lifetime* const _life;
  Texture* const _container;
  Plane* const _plane;
  D3DSURFACE_DESC _desc;
};

// The device's back buffer: no caller reference at first, bound by the
// device for its whole life.
class BackBuffer final : public Lifetime {
 public:
  BackBuffer(Device* device, D3DFORMAT format);
  Surface& surface() { return _surface; }
  Plane& plane() { return _plane; }

 private:
  ~BackBuffer() override = default;
  Plane _plane;
  Surface _surface;
};

class Texture final : public IDirect3DTexture9, public Lifetime {
 public:
  // Takes the pixels (already allocated) and one caller reference.
  Texture(Device* device, const D3DSURFACE_DESC& desc, Plane&& plane);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return add_ref(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override;

  Plane& plane() { return _plane; }
  Surface& level() { return _level; }
  const D3DSURFACE_DESC& desc() const { return _level.desc(); }
  bool locked() const { return _locked; }

  // The lock of level 0, shared by the texture and its surface.
  HRESULT lock(D3DLOCKED_RECT* locked, const RECT* rect);
  HRESULT unlock();

 private:
  ~Texture() override;
  Plane _plane;
  Surface _level;
  bool _locked = false;
};

}  // namespace win32::d3d9
