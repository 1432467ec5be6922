// A window with a DirectXEngine and its DirectXContext on the software
// Direct3D 9 device, pixel read-back of the back buffer and of render
// targets, the log collected, and the test pictures in data/.
#pragma once

#include <d3d9.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../platform/d3d9/d3d9_fixture.h"
#include "../../core/log_capture.h"
#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/ImageLoader.h"
#include "nuv/ulix/directx/Direct3dCaps.h"
#include "nuv/ulix/directx/DirectXContext.h"
#include "nuv/ulix/directx/DirectXEngine.h"
#include "win32_testing_d3d9.h"

namespace directx_test {

namespace t = win32test::d3d9;
using d3d9_test::Pixels;
using nuv::ulix::Bitmap;
using nuv::ulix::Color;
using nuv::ulix::DirectXContext;
using nuv::ulix::DirectXEngine;
using nuv::wexa::Point;
using nuv::wexa::Quad;
using nuv::wexa::Rect;
using nuv::wexa::Size;

// A premultiplied picture of data/.
inline Bitmap load_picture(const std::string& name) {
  Bitmap bitmap;
  EXPECT_TRUE(nuv::ulix::ImageLoader::use_instance().load(bitmap, std::string(DATA_DIR) + "/" + name, true))
      << name;
  return bitmap;
}

// A bitmap of one premultiplied colour.
inline Bitmap solid(int width, int height, uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  Bitmap bitmap;
  bitmap.resize(width, height);
  for (int i = 0; i < width * height; ++i) *bitmap.get_pixel_ptr(i) = nuv::ulix::PixArgb{b, g, r, a};
  return bitmap;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t::reset();
    nuv::ulix::Direct3dCaps::forget_dumped_adapter();
  }
  void TearDown() override {
    gc.reset();
    engine.reset();
    if (hwnd) DestroyWindow(hwnd);
    hwnd = nullptr;
    t::reset();
  }

  void open(int width, int height) {
    hwnd = d3d9_test::make_window(width, height);
    ASSERT_TRUE(hwnd);
    engine = std::make_unique<DirectXEngine>(hwnd);
    gc = std::make_unique<DirectXContext>(engine.get());
    gc->set_size(Size(float(width), float(height)));
    this->width = width;
    this->height = height;
  }

  // One frame: the whole drawable as clip, then `draw`, then present.
  template <class F>
  void frame(F draw) {
    ASSERT_TRUE(engine->begin());
    gc->init_clip(Rect(0, 0, float(width), float(height)));
    draw();
    engine->end();
    engine->present();
  }

  Pixels read(IDirect3DSurface9* target) {
    IDirect3DDevice9* device = engine->get_device();
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    Pixels p;
    p.width = int(desc.Width);
    p.height = int(desc.Height);
    IDirect3DTexture9* copy = nullptr;
    // Read-back sizes are powers of two where the profile asks for them.
    p.data.assign(size_t(p.width) * p.height, 0xDEADBEEF);
    if (FAILED(device->CreateTexture(desc.Width, desc.Height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                     nullptr))) {
      ADD_FAILURE() << "no read-back texture of " << desc.Width << "x" << desc.Height;
      return p;
    }
    IDirect3DSurface9* level = nullptr;
    copy->GetSurfaceLevel(0, &level);
    EXPECT_EQ(device->GetRenderTargetData(target, level), D3D_OK);
    D3DLOCKED_RECT lr{};
    copy->LockRect(0, &lr, nullptr, D3DLOCK_READONLY);
    for (int y = 0; y < p.height; ++y)
      std::memcpy(&p.data[size_t(y) * p.width], static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, p.width * 4u);
    copy->UnlockRect(0);
    level->Release();
    copy->Release();
    return p;
  }
  Pixels read_back_buffer() { return read(engine->get_back_buffer()); }

  HWND hwnd = nullptr;
  int width = 0;
  int height = 0;
  std::unique_ptr<DirectXEngine> engine;
  std::unique_ptr<DirectXContext> gc;
};

// The recorded calls as texts, less those named in `skip`.
inline std::vector<std::string> call_texts(const std::vector<std::string>& skip = {}) {
  std::vector<std::string> texts;
  for (const auto& call : t::recorded_calls()) {
    bool skipped = false;
    for (const auto& s : skip) skipped = skipped || call.method == s;
    if (!skipped) texts.push_back(call.text());
  }
  return texts;
}

}  // namespace directx_test
