// The software Direct3D 9 device and the Direct3D object that makes it.
//
// A device belongs to the thread that created it (the render thread): its
// methods answer D3DERR_INVALIDCALL on any other thread; only AddRef and
// Release work everywhere. It owns the back buffer, the render-state, stage
// and sampler values, the bindings (render target 0, texture stage 0) and the
// lost-device state; Present copies the back buffer into the device window's
// pixels in its top window's frame buffer.
#pragma once

#include <atomic>

#include "d3d9_internal.h"
#include "d3d9_raster.h"

namespace win32::d3d9 {

// The COM side of an object that answers one interface (and IUnknown): its
// count may move on any thread, and the last Release deletes the `Derived`.
template <class Derived, class Interface, const IID& kInterfaceId>
class CountedObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid != IID_IUnknown && riid != kInterfaceId) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<Interface*>(this);
    return S_OK;
  }

  ULONG STDMETHODCALLTYPE AddRef() override { return ++_refs; }

  ULONG STDMETHODCALLTYPE Release() override {
    ULONG old = _refs.load();
    do {
      if (old == 0) return 0;
    } while (!_refs.compare_exchange_weak(old, old - 1));
    if (old == 1) delete static_cast<Derived*>(this);
    return old - 1;
  }

 protected:
  CountedObject() = default;
  ~CountedObject() = default;

 private:
  std::atomic<ULONG> _refs{1};
};

class Direct3D final : public CountedObject<Direct3D, IDirect3D9, IID_IDirect3D9> {
 public:
  Direct3D() = default;

  UINT STDMETHODCALLTYPE GetAdapterCount() override;
  HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* id) override;
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

 private:
  friend CountedObject;
  ~Direct3D() = default;
};

// Whether the adapter number names the one adapter.
bool valid_adapter(UINT adapter);

// The set of live devices (for the test controls).
void register_device(class Device* device, bool alive);

class Device final : public CountedObject<Device, IDirect3DDevice9, IID_IDirect3DDevice9> {
 public:
  // Validates the presentation parameters (filling in the defaults the way
  // Direct3D 9 does) and makes the device; a failure result otherwise.
  static HRESULT create(Direct3D* d3d, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS* params, Device** out);

  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
  UINT STDMETHODCALLTYPE GetAvailableTextureMem() override;
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** d3d) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT STDMETHODCALLTYPE Present(const RECT* source, const RECT* dest, HWND override_window,
                                    const RGNDATA* dirty) override;
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type,
                                          IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                          D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect,
                                          IDirect3DSurface9* dest, const POINT* dest_point) override;
  HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* dest) override;
  HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD index, IDirect3DSurface9* target) override;
  HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD index, IDirect3DSurface9** target) override;
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override;
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT* rect) override;
  HRESULT STDMETHODCALLTYPE GetScissorRect(RECT* rect) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) override;
  HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) override;
  HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* shader) override;

  // For resources.
  void note_default_held(int delta) { _default_held += delta; }
  void note_resource(int delta) { _resources += delta; }
  size_t resources() const { return _resources.load(); }
  bool on_owner_thread() const;
  const D3DCAPS9& caps() const { return _caps; }
  // Loses the device (the test controls).
  void lose(int lost_answers);

 private:
  friend CountedObject;
  enum class Health { kOk, kLost, kNotReset };
  static constexpr DWORD kStates = 256;

  Device(Direct3D* d3d, HWND focus, DWORD flags, const D3DPRESENT_PARAMETERS& params);
  ~Device();
  void default_states();
  void take_pending_loss();
  RECT target_rect() const;
  Surface* own_surface(IDirect3DSurface9* surface) const;
  HRESULT apply_params(D3DPRESENT_PARAMETERS* params);

  Direct3D* const _d3d;
  const DWORD _thread;
  const HWND _focus;
  const DWORD _flags;
  D3DPRESENT_PARAMETERS _params;
  D3DCAPS9 _caps;
  BackBuffer* _back = nullptr;
  Surface* _target = nullptr;      // bound: its lifetime holds a binding
  Texture* _texture = nullptr;     // stage 0, bound
  Health _health = Health::kOk;
  int _lost_answers = 0;
  std::atomic<int> _pending_loss{-1};  // lost answers of a loss from another thread
  bool _in_scene = false;
  DWORD _fvf = 0;
  DWORD _states[kStates];
  StageSetup _stage;
  DWORD _address_u = D3DTADDRESS_WRAP;
  DWORD _address_v = D3DTADDRESS_WRAP;
  DWORD _min_filter = D3DTEXF_POINT;
  DWORD _mag_filter = D3DTEXF_POINT;
  RECT _scissor{};
  std::atomic<int> _default_held{0};
  std::atomic<size_t> _resources{0};
};

}  // namespace win32::d3d9
