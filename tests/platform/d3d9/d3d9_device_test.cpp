// The software device's rules: creation, resources and their validation,
// surface copies, the lost device, Present into the window, capabilities and
// identity, the recorder, and calls from a foreign thread.
#include <functional>
#include <thread>

#include "d3d9_fixture.h"
#include "win32/user_input.h"

namespace d3d9_test {
namespace {

// Adds nothing to DeviceTest; each test sets the fixture's hwnd, d3d and device itself, or calls
// open() and then uses device.
class DeviceRules : public DeviceTest {};

// Creates a one-level A8R8G8B8 texture of the given size, usage and pool. The HRESULT goes to
// result when one is given. The pointer returned is whatever CreateTexture left in tex, so callers
// test it for null.
IDirect3DTexture9* make_texture(IDirect3DDevice9* device, UINT w, UINT h, DWORD usage, D3DPOOL pool,
                                HRESULT* result = nullptr) {
  // Starting from a non-null value shows whether a failing CreateTexture writes null itself.
  // Starting from nullptr would pass even if the call left the pointer untouched.
  IDirect3DTexture9* tex = reinterpret_cast<IDirect3DTexture9*>(uintptr_t{1});  // must come back null on failure
  const HRESULT r = device->CreateTexture(w, h, 1, usage, D3DFMT_A8R8G8B8, pool, &tex, nullptr);
  if (result) *result = r;
  return tex;
}

TEST_F(DeviceRules, CreateDeviceTakesTheClientSizeAndRefusesBadRequests) {
  // 123 by 45 is an odd client size, so the checks below show that the back buffer took its size
  // from the window.
  hwnd = make_window(123, 45);
  d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_TRUE(d3d);
  D3DPRESENT_PARAMETERS pp = windowed(hwnd);
  ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, 0x50, &pp, &device), D3D_OK);
  // CreateDevice writes the size it chose back into the present parameters it was given.
  EXPECT_EQ(pp.BackBufferWidth, 123u);
  EXPECT_EQ(pp.BackBufferHeight, 45u);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 123u);
  EXPECT_EQ(desc.Height, 45u);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  back->Release();

  // Each case changes one thing in a fresh copy of the working request: the flags 0x50, the focus
  // window or the device type. The case names the HRESULT that CreateDevice must give.
  struct Case {
    const char* name;
    std::function<void(D3DPRESENT_PARAMETERS&, DWORD&, HWND&, D3DDEVTYPE&)> change;
    HRESULT expected;
  };
  const Case cases[] = {
      {"pure device without hardware processing", [](auto&, DWORD& f, auto&, auto&) { f = 0x30; }, D3DERR_INVALIDCALL},
      {"no vertex processing", [](auto&, DWORD& f, auto&, auto&) { f = 0; }, D3DERR_INVALIDCALL},
      {"two kinds of processing", [](auto&, DWORD& f, auto&, auto&) { f = 0x60; }, D3DERR_INVALIDCALL},
      {"no window", [](auto& p, auto&, HWND& w, auto&) { p.hDeviceWindow = w = nullptr; }, D3DERR_INVALIDCALL},
      {"full screen", [](auto& p, auto&, auto&, auto&) { p.Windowed = FALSE; }, D3DERR_NOTAVAILABLE},
      {"depth buffer", [](auto& p, auto&, auto&, auto&) { p.EnableAutoDepthStencil = TRUE; }, D3DERR_NOTAVAILABLE},
      {"flip", [](auto& p, auto&, auto&, auto&) { p.SwapEffect = D3DSWAPEFFECT_FLIP; }, D3DERR_INVALIDCALL},
      {"multisampling", [](auto& p, auto&, auto&, auto&) { p.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES; },
       D3DERR_INVALIDCALL},
      {"huge back buffer", [](auto& p, auto&, auto&, auto&) { p.BackBufferWidth = 100000; }, D3DERR_INVALIDCALL},
      {"format", [](auto& p, auto&, auto&, auto&) { p.BackBufferFormat = D3DFMT_R5G6B5; }, D3DERR_INVALIDCALL},
      {"reference device", [](auto&, auto&, auto&, D3DDEVTYPE& t) { t = D3DDEVTYPE_REF; }, D3DERR_NOTAVAILABLE},
      {"software vertex processing", [](auto&, DWORD& f, auto&, auto&) { f = 0x20; }, D3D_OK},
      {"mixed vertex processing", [](auto&, DWORD& f, auto&, auto&) { f = 0x80; }, D3D_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DPRESENT_PARAMETERS p = windowed(hwnd);
    DWORD flags = 0x50;
    HWND focus = hwnd;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    c.change(p, flags, focus, type);
    // Same sentinel as in make_texture: a refused creation must write null into the out-pointer.
    IDirect3DDevice9* other = reinterpret_cast<IDirect3DDevice9*>(uintptr_t{1});
    EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, type, focus, flags, &p, &other), c.expected);
    if (c.expected == D3D_OK) {
      ASSERT_TRUE(other);
      // A Release that returns zero shows that the case's device held no other references.
      EXPECT_EQ(other->Release(), 0u);
    } else {
      EXPECT_EQ(other, nullptr);
    }
  }
  // Only the fixture's device is left, because every device a case made was released above.
  EXPECT_EQ(t::live_devices(), 1u);
}

TEST_F(DeviceRules, InjectedCreateDeviceFailuresForTheFirstFlagSetsOrAll) {
  hwnd = make_window(20, 10);
  d3d = Direct3DCreate9(D3D_SDK_VERSION);
  // The sets are tried in this order, the way a caller falls back from one kind of vertex
  // processing to the next. first_success returns the index of the first set that works, or -1
  // when none does.
  const DWORD flag_sets[] = {0x50, 0x80, 0x20};
  auto first_success = [&]() -> int {
    for (int i = 0; i < 3; ++i) {
      D3DPRESENT_PARAMETERS pp = windowed(hwnd);
      IDirect3DDevice9* made = nullptr;
      if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, flag_sets[i], &pp, &made) == D3D_OK) {
        made->Release();
        return i;
      }
      // A failed attempt must leave made null.
      EXPECT_EQ(made, nullptr);
    }
    return -1;
  };
  // With a count of 2, the first two CreateDevice calls fail, so the software set at index 2 is
  // the first to succeed.
  t::inject_result(t::Call::kCreateDevice, D3DERR_NOTAVAILABLE, 2);
  EXPECT_EQ(first_success(), 2);
  // A count of -1 fails every call, so no index succeeds.
  t::inject_result(t::Call::kCreateDevice, D3DERR_NOTAVAILABLE, -1);
  EXPECT_EQ(first_success(), -1);
  // As the expected 0 shows, D3D_OK with a count of 0 lets the first flag set work again.
  t::inject_result(t::Call::kCreateDevice, D3D_OK, 0);
  EXPECT_EQ(first_success(), 0);
}

TEST_F(DeviceRules, TexturesAreValidatedAndFailuresLeaveNull) {
  open(16, 16);
  struct Case {
    const char* name;
    UINT w, h, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    HRESULT expected;
  };
  // The limits as the cases show them: widths from 1 to 4096 pass, while 0 and 4097 fail. Render
  // targets are allowed only in the default pool. The scratch pool, dynamic usage, other formats
  // and a full mip chain (0 levels) are all refused.
  const Case cases[] = {
      {"managed", 100, 50, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK},
      {"system memory", 3, 7, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, D3D_OK},
      {"render target", 33, 20, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3D_OK},
      {"plain default", 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3D_OK},
      {"largest", 4096, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK},
      {"zero width", 0, 5, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"too wide", 4097, 5, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"too high", 5, 0x80000000u, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"managed render target", 8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"system memory render target", 8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
       D3DERR_INVALIDCALL},
      {"scratch", 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, D3DERR_INVALIDCALL},
      {"dynamic", 8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
      {"format", 8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"mip chain", 8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture9* tex = reinterpret_cast<IDirect3DTexture9*>(uintptr_t{1});
    EXPECT_EQ(device->CreateTexture(c.w, c.h, c.levels, c.usage, c.format, c.pool, &tex, nullptr), c.expected);
    if (c.expected != D3D_OK) {
      EXPECT_EQ(tex, nullptr);
      continue;
    }
    ASSERT_TRUE(tex);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(tex->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, c.w);
    EXPECT_EQ(desc.Height, c.h);
    EXPECT_EQ(desc.Pool, c.pool);
    EXPECT_EQ(desc.Usage, c.usage);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    // Both fields start non-zero, so each failing lock is seen to clear pBits.
    D3DLOCKED_RECT lr{1, reinterpret_cast<void*>(1)};
    // Default-pool textures refuse LockRect, plain ones and render targets alike; managed and
    // system-memory textures lock.
    const bool lockable = c.pool != D3DPOOL_DEFAULT;
    EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), lockable ? D3D_OK : D3DERR_INVALIDCALL);
    if (lockable) {
      // A row holds at least width times four bytes, and the pitch is a multiple of 64. For the
      // 3-wide case that means at least 12, so 64.
      EXPECT_GE(lr.Pitch, static_cast<INT>(c.w * 4));
      EXPECT_EQ(lr.Pitch % 64, 0);
      // A second lock of a locked level fails and nulls pBits. Below it, a second unlock fails
      // too.
      EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL) << "locked twice";
      EXPECT_EQ(lr.pBits, nullptr);
      EXPECT_EQ(tex->UnlockRect(0), D3D_OK);
      EXPECT_EQ(tex->UnlockRect(0), D3DERR_INVALIDCALL);
    } else {
      EXPECT_EQ(lr.pBits, nullptr);
    }
    EXPECT_EQ(tex->Release(), 0u);
  }
  // Every texture in the table was released to zero, so the device holds none.
  EXPECT_EQ(t::live_resources(device), 0u);

  // Part of a texture, and rectangles outside it.
  IDirect3DTexture9* tex = make_texture(device, 10, 6, 0, D3DPOOL_MANAGED);
  D3DLOCKED_RECT whole{}, part{};
  // Locking the whole level once gives the base address and pitch that the partial lock is
  // measured against.
  tex->LockRect(0, &whole, nullptr, 0);
  tex->UnlockRect(0);
  const RECT inner{2, 3, 5, 6};
  ASSERT_EQ(tex->LockRect(0, &part, &inner, 0), D3D_OK);
  // The rectangle {2,3,5,6} starts at column 2 and row 3, so its bits lie 3 rows plus 2 texels of
  // 4 bytes past the base.
  EXPECT_EQ(static_cast<uint8_t*>(part.pBits), static_cast<uint8_t*>(whole.pBits) + 3 * whole.Pitch + 2 * 4);
  tex->UnlockRect(0);
  // In the 10 by 6 texture these are a negative left edge, a right edge of 11, an empty rectangle
  // of width 0 and a bottom edge of 7.
  for (const RECT& bad : {RECT{-1, 0, 2, 2}, RECT{0, 0, 11, 2}, RECT{3, 3, 3, 4}, RECT{0, 4, 2, 7}})
    EXPECT_EQ(tex->LockRect(0, &part, &bad, 0), D3DERR_INVALIDCALL);
  // The texture has a single level, so level 1 does not exist.
  EXPECT_EQ(tex->LockRect(1, &part, nullptr, 0), D3DERR_INVALIDCALL);
  tex->Release();

  // Injected failures: the out-pointers stay null.
  HRESULT r = 0;
  // With a count of 1 only the next CreateTexture fails, so the creation right after it succeeds.
  t::inject_result(t::Call::kCreateTexture, E_OUTOFMEMORY, 1);
  EXPECT_EQ(make_texture(device, 8, 8, 0, D3DPOOL_MANAGED, &r), nullptr);
  EXPECT_EQ(r, E_OUTOFMEMORY);
  tex = make_texture(device, 8, 8, 0, D3DPOOL_MANAGED, &r);
  ASSERT_EQ(r, D3D_OK);
  // pBits starts as the texture's own address, a non-null value, so the injected failure is seen
  // to null it. The lock after that is not injected and succeeds.
  t::inject_result(t::Call::kLockRect, D3DERR_INVALIDCALL, 1);
  D3DLOCKED_RECT lr{1, tex};
  EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(lr.pBits, nullptr);
  EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
  tex->UnlockRect(0);
  tex->Release();
}

// 37 by 21 is neither a power of two nor a width whose rows fill a 64-byte pitch, so a row or
// stride mix-up in any copy would change pixels.
TEST_F(DeviceRules, RenderTargetRoundTripKeepsEveryPixel) {
  open(16, 16);
  IDirect3DTexture9* target = make_texture(device, 37, 21, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
  IDirect3DTexture9* again = make_texture(device, 37, 21, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
  // Of the three textures, only the system-memory one can be locked, so it carries the pixels
  // between the two render targets.
  IDirect3DTexture9* saved = make_texture(device, 37, 21, 0, D3DPOOL_SYSTEMMEM);
  ASSERT_TRUE(target && again && saved);
  IDirect3DSurface9 *target_s = nullptr, *again_s = nullptr, *saved_s = nullptr;
  target->GetSurfaceLevel(0, &target_s);
  again->GetSurfaceLevel(0, &again_s);
  saved->GetSurfaceLevel(0, &saved_s);

  // Draw a picture into the target: a texture and a translucent fill.
  IDirect3DTexture9* picture = texture_of(pattern(37, 21, 3));
  ASSERT_EQ(device->SetRenderTarget(0, target_s), D3D_OK);
  // This call puts back the untextured states after the textured fan, before the fill is drawn.
  states_for_drawing();
  textured_stage();
  device->BeginScene();
  device->SetTexture(0, picture);
  fan(tex_rect(0, 0, 37, 21, 0, 0, 1, 1));
  device->SetTexture(0, nullptr);
  states_for_drawing();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // ONE and INVSRCALPHA lay the fill, whose alpha is 0x80, over the picture as a premultiplied
  // colour.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  fan(rect(5, 4, 20, 9, 0x80402000));
  device->EndScene();
  const Pixels drawn = read(target_s);

  // Render targets cannot be locked; their pixels travel through copies.
  D3DLOCKED_RECT lr{};
  EXPECT_EQ(target_s->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);
  // The pixels go from the render target to system memory, then from system memory to a second
  // render target. What is read from again must equal what was drawn.
  ASSERT_EQ(device->GetRenderTargetData(target_s, saved_s), D3D_OK);
  ASSERT_EQ(device->UpdateSurface(saved_s, nullptr, again_s, nullptr), D3D_OK);
  EXPECT_EQ(read(again_s), drawn);
  EXPECT_TRUE(matches_golden(drawn, "d3d9_render_target"));

  // Wrong directions and sizes are refused and change nothing.
  IDirect3DTexture9* small = make_texture(device, 8, 8, 0, D3DPOOL_SYSTEMMEM);
  IDirect3DSurface9* small_s = nullptr;
  small->GetSurfaceLevel(0, &small_s);
  // The destination is 8 by 8, not the target's 37 by 21.
  EXPECT_EQ(device->GetRenderTargetData(target_s, small_s), D3DERR_INVALIDCALL);
  // The source must be a render target and the destination system memory; the reverse direction is
  // refused.
  EXPECT_EQ(device->GetRenderTargetData(saved_s, target_s), D3DERR_INVALIDCALL);
  // UpdateSurface takes its source from system memory, not from a render target.
  EXPECT_EQ(device->UpdateSurface(target_s, nullptr, again_s, nullptr), D3DERR_INVALIDCALL);
  // The whole 37 by 21 source does not fit into 8 by 8.
  EXPECT_EQ(device->UpdateSurface(saved_s, nullptr, small_s, nullptr), D3DERR_INVALIDCALL);
  // The 8 by 8 source placed at x 30 would end at 38, past the edge of the 37-wide destination.
  const POINT beyond{30, 0};
  EXPECT_EQ(device->UpdateSurface(small_s, nullptr, again_s, &beyond), D3DERR_INVALIDCALL);
  const RECT part{0, 0, 4, 4};
  // A 4 by 4 part placed at 33,17 ends at 37,21, exactly on the destination's edge, so it is
  // accepted.
  const POINT inside{33, 17};
  EXPECT_EQ(device->UpdateSurface(small_s, &part, again_s, &inside), D3D_OK);
  EXPECT_EQ(device->SetRenderTarget(0, saved_s), D3DERR_INVALIDCALL) << "not a render target";
  // A null target at index 0 is refused, and so is any index other than 0.
  EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetRenderTarget(1, target_s), D3DERR_INVALIDCALL);

  // A target drawn while bound as the texture is refused.
  device->BeginScene();
  device->SetTexture(0, target);
  // fan returns the draw's HRESULT. Sampling the texture that is being drawn into is refused.
  EXPECT_EQ(fan(tex_rect(0, 0, 4, 4, 0, 0, 1, 1)), D3DERR_INVALIDCALL);
  device->SetTexture(0, nullptr);
  device->EndScene();

  for (IDirect3DSurface9* s : {target_s, again_s, saved_s, small_s}) s->Release();
  for (IDirect3DTexture9* tex : {again, saved, small, picture}) EXPECT_EQ(tex->Release(), 0u);
  // Still bound as the render target: alive until the target changes.
  EXPECT_EQ(target->Release(), 0u);
  // The resource counted here is target, kept alive by the binding. Binding the back buffer in its
  // place drops the count to zero.
  EXPECT_EQ(t::live_resources(device), 1u);
  IDirect3DSurface9* back = nullptr;
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  device->SetRenderTarget(0, back);
  back->Release();
  EXPECT_EQ(t::live_resources(device), 0u);
}

// The lost device, step by step: what each call answers.
TEST_F(DeviceRules, LostDeviceRules) {
  open(30, 20);
  IDirect3DTexture9* cache = nullptr;
  IDirect3DTexture9* image = make_texture(device, 4, 4, 0, D3DPOOL_MANAGED);
  IDirect3DSurface9* held_back = nullptr;
  // Each helper returns an HRESULT, so every step, checks included, fits one row of the table.
  auto present = [&] { return device->Present(nullptr, nullptr, nullptr, nullptr); };
  auto test = [&] { return device->TestCooperativeLevel(); };
  auto reset_to = [&](UINT w, UINT h) {
    // w and h are captured by value because they are parameters of reset_to and end with its call.
    // The device is reached by reference.
    return [&, w, h] {
      D3DPRESENT_PARAMETERS pp = windowed(hwnd, w, h);
      return device->Reset(&pp);
    };
  };
  auto back_size = [&](UINT w, UINT h) {
    return [&, w, h] {
      D3DSURFACE_DESC desc{};
      IDirect3DSurface9* back = nullptr;
      device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
      back->GetDesc(&desc);
      back->Release();
      // Returns E_FAIL on a wrong size, so a mismatch shows up as a failed step.
      return desc.Width == w && desc.Height == h ? D3D_OK : E_FAIL;
    };
  };
  struct Step {
    const char* what;
    std::function<HRESULT()> call;
    HRESULT expected;
  };
  // The steps run in order, and each depends on the state the earlier ones left, so none can be
  // moved or dropped on its own.
  const Step steps[] = {
      {"present", present, D3D_OK},
      {"the second present from now loses the device", [] { t::lose_device_at_present(2, 2); return D3D_OK; }, D3D_OK},
      {"present", present, D3D_OK},
      {"present (lost here)", present, D3DERR_DEVICELOST},
      {"present again", present, D3DERR_DEVICELOST},
      {"drawing still answers OK",
       [&] {
         // Draws on a lost device still report success. The loss shows in Present and
         // TestCooperativeLevel, not here.
         device->BeginScene();
         auto v = rect(0, 0, 4, 4, 0xFFFFFFFF);
         device->SetFVF(kColorFvf);
         // Two fan triangles take four vertices, read at the 20-byte stride used for the vertices
         // that rect gives.
         HRESULT r = device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v.data(), 20);
         device->EndScene();
         return r;
       },
       D3D_OK},
      {"test: lost", test, D3DERR_DEVICELOST},
      {"reset while lost", reset_to(0, 0), D3DERR_DEVICELOST},
      {"test: not reset", test, D3DERR_DEVICENOTRESET},
      {"make a render-target texture",
       [&] { return device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cache, nullptr); },
       D3D_OK},
      {"reset with the render target held", reset_to(0, 0), D3DERR_INVALIDCALL},
      {"test: not reset", test, D3DERR_DEVICENOTRESET},
      {"present while not reset", present, D3DERR_DEVICELOST},
      {"release the render target", [&] { return cache->Release() == 0 ? D3D_OK : E_FAIL; }, D3D_OK},
      {"hold the back buffer", [&] { return device->GetRenderTarget(0, &held_back); }, D3D_OK},
      {"reset with the back buffer held", reset_to(0, 0), D3DERR_INVALIDCALL},
      {"release the back buffer", [&] { return held_back->Release() == 0 ? D3D_OK : E_FAIL; }, D3D_OK},
      {"reset to 24 x 10 (a managed texture may stay)", reset_to(24, 10), D3D_OK},
      {"the back buffer is 24 x 10", back_size(24, 10), D3D_OK},
      {"test: ok", test, D3D_OK},
      {"present", present, D3D_OK},
      {"a forced reset of a live device with nothing held", reset_to(30, 20), D3D_OK},
      {"the back buffer is 30 x 20", back_size(30, 20), D3D_OK},
      {"an injected reset failure", [] { t::inject_result(t::Call::kReset, D3DERR_INVALIDCALL); return D3D_OK; },
       D3D_OK},
      {"reset fails", reset_to(30, 20), D3DERR_INVALIDCALL},
      {"and leaves the device to be reset", test, D3DERR_DEVICENOTRESET},
      {"reset", reset_to(30, 20), D3D_OK},
      {"losing every device now, with no lost answers", [] { t::lose_devices(0); return D3D_OK; }, D3D_OK},
      {"test: not reset at once", test, D3DERR_DEVICENOTRESET},
      {"reset", reset_to(0, 0), D3D_OK},
      {"an injected lost present", [] { t::inject_result(t::Call::kPresent, D3DERR_DEVICELOST); return D3D_OK; },
       D3D_OK},
      {"present", present, D3DERR_DEVICELOST},
      {"test: lost", test, D3DERR_DEVICELOST},
      {"test: not reset", test, D3DERR_DEVICENOTRESET},
      {"reset", reset_to(0, 0), D3D_OK},
      {"present", present, D3D_OK},
  };
  // Each step's result is checked against its row, and the row's text names the step that failed.
  for (const Step& s : steps) EXPECT_EQ(s.call(), s.expected) << s.what;
  // Four presents succeeded: the first two before the loss, one after the reset to 24 by 10, and
  // the last. The lost presents and the injected lost one are not counted.
  EXPECT_EQ(t::presented(hwnd).presents, 4u);
  // image is a managed texture and lived through every reset, so it is released only now.
  image->Release();
}

TEST_F(DeviceRules, PresentCopiesTheBackBufferIntoTheWindow) {
  // The device window is a child: its pixels land at its place in the top window.
  HWND top = make_window(50, 40);
  // The child window is 20 by 10 at 7,5 inside the 50 by 40 top window, so its pixels land in
  // columns 7 to 26 and rows 5 to 14.
  hwnd = make_window(20, 10, top, 7, 5);
  d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp = windowed(hwnd);
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, 0x20, &pp, &device), D3D_OK);
  states_for_drawing();
  // The clear colour has alpha 0x80. The window's pixels are compared without alpha, while the
  // kept frame is compared with it.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x800000FF, 0, 0);
  device->BeginScene();
  // rect takes x, y, width and height, so this is 5 by 3 at 2,2 in the device window, which is
  // columns 9 to 13 and rows 7 to 9 in the top window.
  fan(rect(2, 2, 5, 3, 0xFFFF8000));
  device->EndScene();
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const win32::Image whole = win32::window_pixels(top);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) {
      uint32_t expected = 0;
      // Every pixel outside the child must stay 0.
      if (x >= 7 && x < 27 && y >= 5 && y < 15) expected = 0x0000FF;
      if (x >= 9 && x < 14 && y >= 7 && y < 10) expected = 0xFF8000;
      ASSERT_EQ(whole.at(x, y) & 0xFFFFFF, expected) << x << "," << y;
    }
  const t::Frame frame = t::presented(hwnd);
  EXPECT_EQ(frame.presents, 1u);
  ASSERT_EQ(frame.width, 20);
  EXPECT_EQ(frame.at(0, 0), 0x800000FFu) << "the kept frame has its alpha";
  // 3,3 lies inside the orange rectangle, whose colour keeps its full alpha.
  EXPECT_EQ(frame.at(3, 3), 0xFFFF8000u);
  device->Present(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(t::presented(hwnd).presents, 2u);
  // Only whole frames are presented.
  const RECT part{0, 0, 2, 2};
  // A source rectangle makes Present fail.
  EXPECT_EQ(device->Present(&part, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  DestroyWindow(hwnd);
  hwnd = nullptr;
  // Once the device window is destroyed, Present fails.
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  DestroyWindow(top);
}

TEST_F(DeviceRules, CapsProfilesAndTheirRules) {
  struct Case {
    t::CapsProfile profile;
    bool blend_op;
    // A value of 0 means neither restriction bit is set, which is full non-power-of-two support.
    DWORD texture_caps;  // POW2 | NONPOW2CONDITIONAL
    HRESULT npot_texture;
  };
  const Case cases[] = {
      {t::CapsProfile::kFullNonPow2, true, 0, D3D_OK},
      {t::CapsProfile::kConditionalNonPow2, true, D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL, D3D_OK},
      {t::CapsProfile::kPow2Only, true, D3DPTEXTURECAPS_POW2, D3DERR_INVALIDCALL},
      {t::CapsProfile::kFullNonPow2, false, 0, D3D_OK},
      {t::CapsProfile::kPow2Only, false, D3DPTEXTURECAPS_POW2, D3DERR_INVALIDCALL},
  };
  hwnd = make_window(8, 8);
  d3d = Direct3DCreate9(D3D_SDK_VERSION);
  for (const Case& c : cases) {
    // The profile times two plus blend_op gives each case its own trace number; the full profile
    // with and without blend op differs by one.
    SCOPED_TRACE(static_cast<int>(c.profile) * 2 + c.blend_op);
    t::set_caps_profile(c.profile, c.blend_op);
    D3DCAPS9 adapter_caps{};
    // The adapter's caps are read before the device exists, and their texture caps must equal the
    // device's.
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &adapter_caps), D3D_OK);
    D3DPRESENT_PARAMETERS pp = windowed(hwnd);
    IDirect3DDevice9* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, 0x20, &pp, &dev), D3D_OK);
    D3DCAPS9 caps{};
    ASSERT_EQ(dev->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL), c.texture_caps);
    EXPECT_EQ((caps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP) != 0, c.blend_op);
    EXPECT_EQ(caps.TextureCaps, adapter_caps.TextureCaps);
    EXPECT_NE(caps.DevCaps & D3DDEVCAPS_DRAWPRIMTLVERTEX, 0u);
    EXPECT_NE(caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST, 0u);
    HRESULT r = 0;
    // 100 by 50 is not a power of two, so it is refused only under the power-of-two-only profile.
    // 128 by 64 passes under every profile.
    IDirect3DTexture9* npot = make_texture(dev, 100, 50, 0, D3DPOOL_MANAGED, &r);
    EXPECT_EQ(r, c.npot_texture);
    // Released only if it was made, since the refused case leaves npot null.
    if (npot) npot->Release();
    IDirect3DTexture9* pot = make_texture(dev, 128, 64, 0, D3DPOOL_MANAGED, &r);
    EXPECT_EQ(r, D3D_OK);
    pot->Release();
    // MAX and MIN follow the profile's blend-op flag, while ADD is accepted either way.
    EXPECT_EQ(dev->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_MAX), c.blend_op ? D3D_OK : D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_MIN), c.blend_op ? D3D_OK : D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD), D3D_OK);
    EXPECT_EQ(dev->Release(), 0u);
  }
}

TEST_F(DeviceRules, ConditionalNonPowerOfTwoTexturesOnlyClamp) {
  // The profile is set before open, so the device is made under it.
  t::set_caps_profile(t::CapsProfile::kConditionalNonPow2);
  open(12, 4);
  Pixels tex = pattern(6, 4);
  IDirect3DTexture9* texture = texture_of(tex);
  states_for_drawing();
  textured_stage();
  device->SetTexture(0, texture);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->BeginScene();
  // u runs from 0 to 2 across 12 pixels of a 6-texel-wide texture, one texel per pixel. With wrap,
  // x 8 would sample texel 2; clamping gives texel 5 for every x from 5 on.
  fan(tex_rect(0, 0, 12, 4, 0, 0, 2, 1));
  device->EndScene();
  const Pixels shown = read_back_buffer();
  // Row 1 on the screen is compared with row 1 of the pattern, with x clamped the same way.
  for (int x = 0; x < 12; ++x) EXPECT_EQ(shown.at(x, 1), tex.at(std::min(x, 5), 1)) << x;
  device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(DeviceRules, AdapterIdentityRefreshRateAndNoDirect3D) {
  t::AdapterIdentity id;
  id.driver = "drv";
  id.description = std::string(600, 'd');  // longer than its field
  id.device_name = "\\\\.\\DISPLAY7";
  // The 64-bit version must come back split into a high part of 0x0006000E and a low part of
  // 0x000A1234.
  id.driver_version = 0x0006000E000A1234ull;
  id.vendor_id = 0x1234;
  id.device_id = 0x5678;
  id.subsys_id = 0x9ABC;
  id.revision = 3;
  t::set_adapter_identity(id);
  // The single adapter answers to ordinal 2. Its identity is found at 2, ordinal 5 is refused, and
  // caps asked for the default adapter report 2.
  t::set_adapter_ordinal(2);
  d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_TRUE(d3d);
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
  D3DADAPTER_IDENTIFIER9 got{};
  ASSERT_EQ(d3d->GetAdapterIdentifier(2, 0, &got), D3D_OK);
  EXPECT_STREQ(got.Driver, "drv");
  // The description field holds 512 characters including its terminator, so the 600 given are cut
  // to 511.
  EXPECT_EQ(std::string(got.Description), std::string(511, 'd'));
  EXPECT_STREQ(got.DeviceName, "\\\\.\\DISPLAY7");
  EXPECT_EQ(got.DriverVersion.u.HighPart, 0x0006000E);
  EXPECT_EQ(got.DriverVersion.u.LowPart, 0x000A1234u);
  EXPECT_EQ(got.VendorId, 0x1234u);
  EXPECT_EQ(got.DeviceId, 0x5678u);
  EXPECT_EQ(got.SubSysId, 0x9ABCu);
  EXPECT_EQ(got.Revision, 3u);
  EXPECT_EQ(d3d->GetAdapterIdentifier(5, 0, &got), D3DERR_INVALIDCALL);
  D3DCAPS9 caps{};
  d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
  EXPECT_EQ(caps.AdapterOrdinal, 2u);

  D3DDISPLAYMODE mode{};
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
  // The rate is 60 until set_refresh_rate changes it, and a rate of 0 is reported as 0.
  EXPECT_EQ(mode.RefreshRate, 60u);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  t::set_refresh_rate(0);
  d3d->GetAdapterDisplayMode(0, &mode);
  EXPECT_EQ(mode.RefreshRate, 0u);

  t::set_direct3d_available(false);
  // With Direct3D made unavailable, creation gives null. Below it, a version other than
  // D3D_SDK_VERSION gives null too.
  EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
  t::set_direct3d_available(true);
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
}

TEST_F(DeviceRules, RecorderLogsCallsInOrderWithArgumentsAndResults) {
  open(10, 10);
  // Only the calls made between start_recording and stop_recording are logged.
  t::start_recording();
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);  // not served
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  const RECT scissor{1, 2, 3, 4};
  device->SetScissorRect(&scissor);
  device->BeginScene();
  const auto v = rect(0, 0, 2, 2, 0xFF123456);
  device->SetFVF(kColorFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v.data(), 20);
  device->EndScene();
  t::stop_recording();
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);  // not recorded

  const auto calls = t::recorded_calls();
  std::vector<std::string> texts;
  for (const auto& c : calls) texts.push_back(c.text());
  // Pointer arguments appear in the text as their addresses in decimal, so the expected strings
  // are built from the same pointers.
  const uintptr_t data = reinterpret_cast<uintptr_t>(v.data());
  const uintptr_t rect_at = reinterpret_cast<uintptr_t>(&scissor);
  // Each line holds the call, its arguments as numbers and its HRESULT in hex. The second line
  // shows the failing result that StatesTheDeviceDoesNotServeAreRefused expects for SRCALPHA.
  const std::vector<std::string> expected = {
      "SetRenderState(19, 2) = 0x0",
      "SetRenderState(19, 5) = 0x8876086C",
      "SetSamplerState(0, 5, 2) = 0x0",
      "SetScissorRect(" + std::to_string(rect_at) + ") = 0x0",
      "BeginScene() = 0x0",
      "SetFVF(68) = 0x0",
      "DrawPrimitiveUP(6, 2, " + std::to_string(data) + ", 20) = 0x0",
      "EndScene() = 0x0",
  };
  EXPECT_EQ(texts, expected);
  ASSERT_EQ(calls.size(), expected.size());
  // Besides its text, each call keeps a copy of the bytes its pointer argument points to: here the
  // scissor RECT, and below the four 20-byte vertices of the fan.
  EXPECT_EQ(calls[3].data.size(), sizeof(RECT));
  ASSERT_EQ(calls[6].data.size(), 4u * 20u);
  EXPECT_EQ(std::memcmp(calls[6].data.data(), v.data(), 80), 0);
  // After clearing, the log is empty.
  t::clear_recorded_calls();
  EXPECT_TRUE(t::recorded_calls().empty());
}

TEST_F(DeviceRules, StatesTheDeviceDoesNotServeAreRefused) {
  open(8, 8);
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected;
  };
  // The cases run in this order on one device. The draw outside a scene and the end without a
  // begin come first, the in-scene checks follow the begin, and the final end leaves the device
  // outside a scene.
  const Case cases[] = {
      {"source blend SRCALPHA", [&] { return device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA); },
       D3DERR_INVALIDCALL},
      {"destination blend INVDESTCOLOR", [&] { return device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVDESTCOLOR); },
       D3D_OK},
      {"subtract", [&] { return device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_SUBTRACT); }, D3DERR_INVALIDCALL},
      {"alpha test on", [&] { return device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE); }, D3DERR_INVALIDCALL},
      {"fog off", [&] { return device->SetRenderState(D3DRS_FOGENABLE, FALSE); }, D3D_OK},
      {"dither off", [&] { return device->SetRenderState(D3DRS_DITHERENABLE, FALSE); }, D3D_OK},
      {"state 300", [&] { return device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(300), 0); },
       D3DERR_INVALIDCALL},
      {"colour op ADD", [&] { return device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD); },
       D3DERR_INVALIDCALL},
      {"argument TFACTOR", [&] { return device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR); },
       D3DERR_INVALIDCALL},
      {"stage 1 disabled", [&] { return device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE); }, D3D_OK},
      {"mirror", [&] { return device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR); },
       D3DERR_INVALIDCALL},
      {"anisotropic", [&] { return device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC); },
       D3DERR_INVALIDCALL},
      {"fvf with a normal", [&] { return device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL); }, D3DERR_INVALIDCALL},
      {"a pixel shader", [&] { return device->SetPixelShader(reinterpret_cast<IDirect3DPixelShader9*>(8)); },
       D3DERR_INVALIDCALL},
      {"no pixel shader", [&] { return device->SetPixelShader(nullptr); }, D3D_OK},
      {"inverted scissor", [&] { RECT r{5, 0, 4, 4}; return device->SetScissorRect(&r); }, D3DERR_INVALIDCALL},
      {"the view matrix", [&] { D3DMATRIX m{}; return device->SetTransform(D3DTS_VIEW, &m); }, D3D_OK},
      {"draw outside a scene",
       [&] { auto v = rect(0, 0, 2, 2, 0); device->SetFVF(kColorFvf); return device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v.data(), 20); },
       D3DERR_INVALIDCALL},
      {"end without begin", [&] { return device->EndScene(); }, D3DERR_INVALIDCALL},
      {"begin", [&] { return device->BeginScene(); }, D3D_OK},
      {"begin twice", [&] { return device->BeginScene(); }, D3DERR_INVALIDCALL},
      {"a triangle list",
       [&] { auto v = rect(0, 0, 2, 2, 0); return device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v.data(), 20); },
       D3DERR_INVALIDCALL},
      {"no primitives",
       [&] { auto v = rect(0, 0, 2, 2, 0); return device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 0, v.data(), 20); },
       D3DERR_INVALIDCALL},
      {"stride too small",
       [&] { auto v = rect(0, 0, 2, 2, 0); return device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v.data(), 16); },
       D3DERR_INVALIDCALL},
      {"no vertices", [&] { return device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, nullptr, 20); }, D3DERR_INVALIDCALL},
      {"end", [&] { return device->EndScene(); }, D3D_OK},
  };
  // Each call's result is checked against its case, and the case name marks the failure.
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;
  DWORD value = 0;
  // SRCBLEND was only ever set to the refused SRCALPHA in this test, so it must still hold ONE.
  device->GetRenderState(D3DRS_SRCBLEND, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ONE)) << "a refused value changes nothing";
}

TEST_F(DeviceRules, ForeignThreadsAreRefusedWithoutHarm) {
  open(8, 8);
  IDirect3DTexture9* tex = make_texture(device, 4, 4, 0, D3DPOOL_MANAGED);
  // results is written only by the other thread and read after join, which orders the two.
  std::vector<HRESULT> results;
  // A sentinel, so the refused CreateTexture is seen to write null.
  IDirect3DTexture9* made = reinterpret_cast<IDirect3DTexture9*>(uintptr_t{1});
  std::thread other([&] {
    // Seven calls are made from a thread that did not make the device, and each must be refused
    // with D3DERR_INVALIDCALL.
    results.push_back(device->BeginScene());
    results.push_back(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 0));
    results.push_back(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO));
    results.push_back(device->Present(nullptr, nullptr, nullptr, nullptr));
    results.push_back(device->TestCooperativeLevel());
    results.push_back(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made, nullptr));
    D3DPRESENT_PARAMETERS pp = windowed(hwnd);
    results.push_back(device->Reset(&pp));
    // References may move between threads.
    device->AddRef();
    device->Release();
    // The texture's last reference is released from this thread, so live_resources reads 0 after
    // join.
    tex->Release();
  });
  other.join();
  EXPECT_EQ(results, std::vector<HRESULT>(7, D3DERR_INVALIDCALL));
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(t::live_resources(device), 0u);
  // The refusals left no scene open, so the device's own thread can still begin and end one.
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3D_OK);
}

TEST_F(DeviceRules, ReferencesKeepTheDeviceAliveAndReleaseInAnyOrder) {
  open(8, 8);
  IDirect3DTexture9* tex = make_texture(device, 4, 4, 0, D3DPOOL_MANAGED);
  IDirect3DSurface9* level = nullptr;
  tex->GetSurfaceLevel(0, &level);
  // After this binding, Release returns 1, held by the level, so the binding adds no reference.
  device->SetTexture(0, tex);
  EXPECT_EQ(tex->Release(), 1u) << "the level surface holds the texture";
  // The device outlives its own last reference while resources hold it.
  EXPECT_EQ(device->Release(), 1u);
  EXPECT_EQ(t::live_devices(), 1u);
  IDirect3DDevice9* from_level = nullptr;
  // GetDevice hands out the device through the level and adds a reference, which is released again
  // just below.
  ASSERT_EQ(level->GetDevice(&from_level), D3D_OK);
  EXPECT_EQ(from_level, device);
  from_level->Release();
  EXPECT_EQ(level->Release(), 0u);  // the texture, still bound, goes with the device
  EXPECT_EQ(t::live_devices(), 0u);
  // The device no longer exists; the pointer is cleared so that it is not used again.
  device = nullptr;
}

}  // namespace
}  // namespace d3d9_test
