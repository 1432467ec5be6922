// Fill rates of the software Direct3D 9 device on a 500 × 350 back buffer
// (the installer's page): an opaque fill, a point-sampled 1:1 copy of an
// image, a bilinear blended image, beside memcpy of the same bytes; and one
// whole frame of Clear, an opaque full-size image, a blended full-size image
// and Present, which must stay within 2 ms.
#include <benchmark/benchmark.h>
#include <d3d9.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "page_window.h"

namespace {

// Both benchmarks and set_pixels take the page size from here, so the pixel and byte counts always
// match what is drawn.
constexpr int kWidth = benchsupport::kPageWidth;
constexpr int kHeight = benchsupport::kPageHeight;

// Field order must follow the FVF used in draw: pre-transformed position with rhw, diffuse colour,
// then one u/v pair.
struct TexVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

// Owns the window, Direct3D object, device and two textures; the constructor leaves premultiplied
// blending and clamped addressing set, so each benchmark only switches filters, textures or
// blending on and off.
class Scene {
 public:
  Scene() {
    _hwnd = benchsupport::create_page_window(u"D3d9Bench");
    _d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.hDeviceWindow = _hwnd;
    pp.Windowed = TRUE;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    _d3d->CreateDevice(0, D3DDEVTYPE_HAL, _hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &_device);
    // The textures are made from the device, so they can only be created after CreateDevice.
    _opaque = image(255);
    _translucent = image(160);
    _device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    _device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // ONE with INVSRCALPHA is blending for premultiplied colour: result = src + dst × (1 − src
    // alpha). At alpha 255 the destination drops out; at 160 it keeps 95/255 of itself.
    _device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    _device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    _device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    _device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  }
  // Textures go before the device that made them, the device before the Direct3D object, and the
  // window last.
  ~Scene() {
    _opaque->Release();
    _translucent->Release();
    _device->Release();
    _d3d->Release();
    DestroyWindow(_hwnd);
  }

  IDirect3DDevice9* device() { return _device; }

  void fill(D3DCOLOR color) {
    stage(false);
    // Each corner sits half a pixel up and left, where Direct3D 9 puts pixel edges, so the quad
    // covers exactly kWidth × kHeight pixels and texels line up 1:1.
    struct V {
      float x, y, z, rhw;
      D3DCOLOR c;
    } v[4] = {{-0.5f, -0.5f, 0, 1, color},
              {kWidth - 0.5f, -0.5f, 0, 1, color},
              {kWidth - 0.5f, kHeight - 0.5f, 0, 1, color},
              {-0.5f, kHeight - 0.5f, 0, 1, color}};
    _device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    _device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof v[0]);
  }

  // The full-size image, 1:1; `shift` moves its texels by a fraction so
  // bilinear sampling has to blend.
  void draw(bool translucent, bool linear, float shift = 0) {
    stage(true);
    _device->SetTexture(0, translucent ? _translucent : _opaque);
    _device->SetSamplerState(0, D3DSAMP_MINFILTER, linear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
    _device->SetSamplerState(0, D3DSAMP_MAGFILTER, linear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
    // Shift in texels turned into texture coordinates: 0.3 over 500 pixels gives du = 0.0006, so
    // each pixel samples 0.3 texel to the right and linear filtering mixes two neighbours.
    const float du = shift / kWidth, dv = shift / kHeight;
    TexVertex v[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, du, dv},
                      {kWidth - 0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1 + du, dv},
                      {kWidth - 0.5f, kHeight - 0.5f, 0, 1, 0xFFFFFFFF, 1 + du, 1 + dv},
                      {-0.5f, kHeight - 0.5f, 0, 1, 0xFFFFFFFF, du, 1 + dv}};
    _device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    _device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof v[0]);
    // Unbinding releases the device's hold on the texture until the next draw sets one.
    _device->SetTexture(0, nullptr);
  }

 private:
  void stage(bool textured) {
    // Textured, colour and alpha are texel × diffuse, and the vertices' diffuse is white, so
    // texels pass unchanged; untextured, the vertex colour is taken as is.
    _device->SetTextureStageState(0, D3DTSS_COLOROP, textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
    _device->SetTextureStageState(0, D3DTSS_COLORARG1, textured ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
    _device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    _device->SetTextureStageState(0, D3DTSS_ALPHAOP, textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
    _device->SetTextureStageState(0, D3DTSS_ALPHAARG1, textured ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
    _device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  }

  // A premultiplied picture of the page's size.
  IDirect3DTexture9* image(uint32_t alpha) {
    IDirect3DTexture9* tex = nullptr;
    // One level only: drawn 1:1, mipmaps would never be sampled. The managed pool is what lets the
    // texture be locked and filled from the CPU.
    _device->CreateTexture(kWidth, kHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr);
    D3DLOCKED_RECT lr{};
    tex->LockRect(0, &lr, nullptr, 0);
    for (int y = 0; y < kHeight; ++y) {
      // Rows start Pitch bytes apart, which may exceed kWidth × 4.
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch);
      for (int x = 0; x < kWidth; ++x) {
        // Ramps scaled by alpha to premultiply: at x = 250, r = 250 × 255 / 500 = 127, and with
        // alpha 160 it becomes 127 × 160 / 255 = 79.
        const uint32_t r = (x * 255 / kWidth) * alpha / 255, g = (y * 255 / kHeight) * alpha / 255;
        // Bit 4 of x ^ y gives a checkerboard of 16-pixel squares.
        const uint32_t b = ((x ^ y) & 16 ? 255 : 0) * alpha / 255;
        row[x] = alpha << 24 | r << 16 | g << 8 | b;
      }
    }
    tex->UnlockRect(0);
    return tex;
  }

  HWND _hwnd = nullptr;
  IDirect3D9* _d3d = nullptr;
  IDirect3DDevice9* _device = nullptr;
  IDirect3DTexture9* _opaque = nullptr;
  IDirect3DTexture9* _translucent = nullptr;
};

void set_pixels(benchmark::State& state) {
  // One iteration counts as one whole page, 4 bytes a pixel, the same units as memcpy's.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void BM_MemcpyPage(benchmark::State& state) {
  std::vector<uint32_t> from(kWidth * kHeight, 0x80402010), to(kWidth * kHeight);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::ClobberMemory();
  }
  set_pixels(state);
}
BENCHMARK(BM_MemcpyPage);

void BM_OpaqueFill(benchmark::State& state) {
  Scene scene;
  // A single scene around every iteration, so the cost is the draws and not scene setup.
  scene.device()->BeginScene();
  for (auto _ : state) scene.fill(0xFF204060);
  scene.device()->EndScene();
  set_pixels(state);
}
BENCHMARK(BM_OpaqueFill);

void BM_PointSampledCopy(benchmark::State& state) {
  Scene scene;
  // With blending off and point sampling, each pixel takes exactly one texel, the closest to a
  // plain copy.
  scene.device()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  scene.device()->BeginScene();
  for (auto _ : state) scene.draw(false, false);
  scene.device()->EndScene();
  set_pixels(state);
}
BENCHMARK(BM_PointSampledCopy);

void BM_BilinearBlended(benchmark::State& state) {
  Scene scene;
  scene.device()->BeginScene();
  for (auto _ : state) scene.draw(true, true, 0.3f);
  scene.device()->EndScene();
  set_pixels(state);
}
BENCHMARK(BM_BilinearBlended);

// One page frame: the goal is 2 ms at most.
void BM_Frame(benchmark::State& state) {
  Scene scene;
  IDirect3DDevice9* device = scene.device();
  for (auto _ : state) {
    // Clear and Present run every iteration, so the whole frame is timed; draw(true, true) has no
    // shift, so bilinear filtering runs on aligned texels.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0, 0);
    device->BeginScene();
    scene.draw(false, false);
    scene.draw(true, true);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  set_pixels(state);
}
// Milliseconds, to read against the 2 ms goal directly.
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
