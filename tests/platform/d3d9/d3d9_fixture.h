// A window with a software Direct3D 9 device, vertex builders, and pixel
// read-back through GetRenderTargetData, for the device's tests. Golden
// pictures lie in golden/ beside the tests (VELBRIN_UPDATE_GOLDEN=1 rewrites
// them; look at them before committing).
#pragma once

#include <d3d9.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "../golden.h"
#include "win32_testing_d3d9.h"

namespace d3d9_test {

namespace t = win32test::d3d9;

// A position already in screen space (XYZRHW), then the diffuse colour, in the order kColorFvf
// declares.
struct ColorVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
// Adds one pair of texture coordinates after the colour, matching kTexFvf.
struct TexVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
// fan chooses the FVF by vertex size, so the two sizes must differ.
static_assert(sizeof(ColorVertex) == 20 && sizeof(TexVertex) == 28);

constexpr DWORD kColorFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kTexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A rectangle of whole pixels moved by -0.5, as callers draw them.
inline std::vector<ColorVertex> rect(float x, float y, float w, float h, D3DCOLOR c) {
  // Corners run top-left, top-right, bottom-right, bottom-left, so a fan of four vertices draws
  // two triangles. With pixel centres at integers, the quad covers pixels x to x + w − 1.
  return {{x - 0.5f, y - 0.5f, 0, 1, c},
          {x + w - 0.5f, y - 0.5f, 0, 1, c},
          {x + w - 0.5f, y + h - 0.5f, 0, 1, c},
          {x - 0.5f, y + h - 0.5f, 0, 1, c}};
}

inline std::vector<TexVertex> tex_rect(float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                                       D3DCOLOR c = 0xFFFFFFFF) {
  // (u0, v0) goes on the top-left corner and (u1, v1) on the bottom-right one.
  return {{x - 0.5f, y - 0.5f, 0, 1, c, u0, v0},
          {x + w - 0.5f, y - 0.5f, 0, 1, c, u1, v0},
          {x + w - 0.5f, y + h - 0.5f, 0, 1, c, u1, v1},
          {x - 0.5f, y + h - 0.5f, 0, 1, c, u0, v1}};
}

// Pixels of a surface, B, G, R, A in each value.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> data;
  // Row-major with no bounds check. The caller keeps 0 ≤ x < width and 0 ≤ y < height.
  uint32_t at(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
  uint32_t& at(int x, int y) { return data[static_cast<size_t>(y) * width + x]; }
  // Compares the sizes and every pixel value.
  bool operator==(const Pixels&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Pixels& p) {
  // Prints only the size, which keeps gtest failure output short. first_difference gives the
  // detail.
  return os << p.width << "x" << p.height << " pixels";
}

// The first pixel where two pictures differ, for messages.
inline std::string first_difference(const Pixels& a, const Pixels& b) {
  // Scans row by row and reports the first mismatch, giving the first argument's value before the
  // second's.
  if (a.width != b.width || a.height != b.height) return "sizes differ";
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.at(x, y) != b.at(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): 0x%08X, expected 0x%08X", x, y, a.at(x, y), b.at(x, y));
        return text;
      }
  return "none";
}

// Colour and alpha side by side (alpha as grey), for golden pictures.
inline vsthost::Picture picture_of(const Pixels& p) {
  // Doubles the width. The left half holds the colour with its alpha dropped; the right half holds
  // alpha copied into all three channels.
  vsthost::Picture pic;
  pic.width = p.width * 2;
  pic.height = p.height;
  pic.pixels.resize(static_cast<size_t>(pic.width) * pic.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint32_t c = p.at(x, y);
      const uint32_t a = c >> 24;
      pic.pixels[static_cast<size_t>(y) * pic.width + x] = c & 0xFFFFFF;
      pic.pixels[static_cast<size_t>(y) * pic.width + p.width + x] = a << 16 | a << 8 | a;
    }
  return pic;
}

inline ::testing::AssertionResult matches_golden(const Pixels& p, const std::string& name) {
  // Compares the side-by-side picture with the golden image stored under `name`.
  return golden::matches(picture_of(p), GOLDEN_DIR, OUT_DIR, name);
}

inline LRESULT CALLBACK plain_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

inline HWND make_window(int width, int height, HWND parent = nullptr, int x = 0, int y = 0) {
  // The lambda initialiser registers the class once per process. Its result is not checked.
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = plain_proc;
    wc.lpszClassName = u"D3d9Test";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  // A child window when a parent is given, otherwise a popup. Neither has a frame, so the size
  // passed is the client size.
  return CreateWindowExW(0, u"D3d9Test", u"", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, x, y, width, height,
                         parent, nullptr, nullptr, nullptr);
}

// A width and height of 0, as open passes, make a windowed D3D9 device take its back-buffer size
// from the window's client area.
inline D3DPRESENT_PARAMETERS windowed(HWND hwnd, UINT width = 0, UINT height = 0) {
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  pp.hDeviceWindow = hwnd;
  pp.Windowed = TRUE;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  return pp;
}

// A window of the given client size with a device on it, torn down after.
class DeviceTest : public ::testing::Test {
 protected:
  // Must be called before any other helper, since every helper uses device.
  void open(int width, int height) {
    hwnd = make_window(width, height);
    ASSERT_TRUE(hwnd);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_TRUE(d3d);
    D3DPRESENT_PARAMETERS pp = windowed(hwnd);
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                &device),
              D3D_OK);
  }
  // Resets the shared win32test::d3d9 state before each test, and TearDown resets it again after.
  void SetUp() override { t::reset(); }
  // Each final Release must return 0, so a test has to release every texture it creates. The
  // device is released before the Direct3D object, then the window is destroyed.
  void TearDown() override {
    if (device) {
      EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d) {
      EXPECT_EQ(d3d->Release(), 0u);
    }
    if (hwnd) DestroyWindow(hwnd);
    t::reset();
  }

  // Opaque drawing, the way the engine sets the device up.
  void states_for_drawing() {
    // With culling off, both windings draw, which the mesh test relies on.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // The output colour and alpha are the diffuse vertex colour alone.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }
  void textured_stage() {
    // The output is texture times diffuse for colour and alpha alike.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  }

  template <class V>
  HRESULT fan(const std::vector<V>& v) {
    // A vertex type of TexVertex's size gets the textured FVF; any other size gets the colour-only
    // FVF.
    device->SetFVF(sizeof(V) == sizeof(TexVertex) ? kTexFvf : kColorFvf);
    // A fan of n vertices draws n − 2 triangles.
    return device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, static_cast<UINT>(v.size() - 2), v.data(), sizeof(V));
  }

  // A MANAGED texture holding `p`.
  IDirect3DTexture9* texture_of(const Pixels& p, D3DPOOL pool = D3DPOOL_MANAGED) {
    IDirect3DTexture9* tex = nullptr;
    // Makes one mip level in A8R8G8B8, the byte order Pixels holds.
    EXPECT_EQ(device->CreateTexture(p.width, p.height, 1, 0, D3DFMT_A8R8G8B8, pool, &tex, nullptr), D3D_OK);
    if (!tex) return nullptr;
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // Copies row by row because the locked Pitch may be wider than width * 4.
    for (int y = 0; y < p.height; ++y)
      std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &p.data[static_cast<size_t>(y) * p.width],
                  p.width * 4u);
    tex->UnlockRect(0);
    return tex;
  }

  // The pixels of a render target, through a SYSTEMMEM copy.
  Pixels read(IDirect3DSurface9* target) {
    // Reads through a SYSTEMMEM texture of the same size and format, because GetRenderTargetData
    // copies only into system memory.
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    Pixels p;
    p.width = static_cast<int>(desc.Width);
    p.height = static_cast<int>(desc.Height);
    IDirect3DTexture9* copy = nullptr;
    EXPECT_EQ(device->CreateTexture(desc.Width, desc.Height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    // If the copy cannot be made, the result has its size set but no data, so it compares unequal
    // with any filled picture.
    if (!copy) return p;
    IDirect3DSurface9* level = nullptr;
    copy->GetSurfaceLevel(0, &level);
    EXPECT_EQ(device->GetRenderTargetData(target, level), D3D_OK);
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(copy->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    p.data.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
      std::memcpy(&p.data[static_cast<size_t>(y) * p.width], static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch,
                  p.width * 4u);
    copy->UnlockRect(0);
    level->Release();
    copy->Release();
    return p;
  }

  Pixels read_back_buffer() {
    IDirect3DSurface9* back = nullptr;
    // Takes back buffer 0 of swap chain 0. The Release below drops the reference GetBackBuffer
    // added.
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    Pixels p = read(back);
    back->Release();
    return p;
  }

  // All three stay null until open sets them, and TearDown releases only those that are non-null.
  HWND hwnd = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

// A picture a person can check: red across, green down, a blue checker of
// `cell` pixels, and alpha falling across.
inline Pixels pattern(int width, int height, int cell = 1) {
  Pixels p;
  p.width = width;
  p.height = height;
  p.data.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The width > 1 test avoids dividing by zero on one-pixel pictures.
      const uint32_t r = width > 1 ? x * 255u / (width - 1) : 0;
      const uint32_t g = height > 1 ? y * 255u / (height - 1) : 0;
      const uint32_t b = ((x / cell + y / cell) & 1) ? 255u : 0u;
      // Alpha falls from 255 at the left edge to 127 at the right edge.
      const uint32_t a = 255u - (width > 1 ? x * 128u / (width - 1) : 0);
      p.at(x, y) = a << 24 | r << 16 | g << 8 | b;
    }
  return p;
}

// The same with every colour channel multiplied by alpha (as the engine
// draws).
inline Pixels premultiplied(Pixels p) {
  // Works on the copy taken by value. Alpha is kept, and B, G and R are each multiplied by it with
  // mul8.
  for (auto& v : p.data) {
    const uint32_t a = v >> 24;
    uint32_t out = a << 24;
    for (int c = 0; c < 3; ++c) out |= win32test::d3d9::mul8((v >> (8 * c)) & 0xFF, a) << (8 * c);
    v = out;
  }
  return p;
}

}  // namespace d3d9_test
