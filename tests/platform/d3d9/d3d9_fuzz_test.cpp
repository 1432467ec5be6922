// Random fans (NaN, infinities, 1e30, zero area, thousands of vertices),
// random states, textures, targets and clears: every call answers, nothing
// is written outside the scissor, and the sanitizer builds find nothing.
// Huge triangles are clipped before they are stepped, so the run stays short
// (ctest's time limit would catch a call that is not bounded).
#include <cmath>
#include <limits>
#include <random>

#include "d3d9_fixture.h"

namespace d3d9_test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Each round sets random state and draws one fan, sometimes after a clear. The address-sanitizer
// build runs more rounds.
constexpr int kRounds = 3000;
#else
constexpr int kRounds = 400;
#endif

class Fuzz : public DeviceTest {};

// Each of cases 0 to 7 comes up one time in twenty, and 12 of 20 draws are a plain uniform value
// in [lo, hi). Case 7 puts the value on a half: a draw of 12.3 rounds to 12 and gives 11.5.
float wild(std::mt19937& rng, float lo, float hi) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  switch (std::uniform_int_distribution<int>(0, 19)(rng)) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return inf;
    case 2: return -inf;
    case 3: return 1e30f;
    case 4: return -1e30f;
    case 5: return 3e38f;
    case 6: return 1e-30f;
    case 7: return std::round(std::uniform_real_distribution<float>(lo, hi)(rng)) - 0.5f;
    default: return std::uniform_real_distribution<float>(lo, hi)(rng);
  }
}

TEST_F(Fuzz, RandomFansStatesAndTextures) {
  const int w = 64, h = 48;
  open(w, h);
  // A fixed seed makes every run draw the same sequence, so a round named by SCOPED_TRACE repeats
  // when rerun.
  std::mt19937 rng(20240611);
  // Every draw shares `rng`, so adding or moving a pick shifts every later value.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  IDirect3DTexture9* target = nullptr;
  // The 40 x 30 target is smaller than the 64 x 48 back buffer, so draws land on surfaces of two
  // sizes.
  ASSERT_EQ(device->CreateTexture(40, 30, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  IDirect3DSurface9 *target_s = nullptr, *back = nullptr;
  target->GetSurfaceLevel(0, &target_s);
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  std::vector<IDirect3DTexture9*> textures;
  for (int i = 0; i < 4; ++i) {
    const int tw = 1 + pick(40), th = 1 + pick(20);
    textures.push_back(texture_of(pattern(tw, th, 1 + pick(4))));
  }
  const DWORD blends[] = {D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR};
  const DWORD ops[] = {D3DBLENDOP_ADD, D3DBLENDOP_MAX, D3DBLENDOP_MIN};
  const DWORD stage_ops[] = {D3DTOP_DISABLE, D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, D3DTOP_MODULATE};
  const DWORD args[] = {D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTA_TEXTURE};
  std::vector<TexVertex> vertices;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // Two rounds in three draw into the back buffer, and one in three into the texture target.
    IDirect3DSurface9* current = pick(3) ? back : target_s;
    ASSERT_EQ(device->SetRenderTarget(0, current), D3D_OK);
    D3DSURFACE_DESC desc{};
    current->GetDesc(&desc);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, pick(2));
    device->SetRenderState(D3DRS_BLENDOP, ops[pick(3)]);
    device->SetRenderState(D3DRS_SRCBLEND, blends[pick(5)]);
    device->SetRenderState(D3DRS_DESTBLEND, blends[pick(5)]);
    // Values 1 to 3 are D3DCULL_NONE, D3DCULL_CW and D3DCULL_CCW.
    device->SetRenderState(D3DRS_CULLMODE, 1 + pick(3));
    device->SetTextureStageState(0, D3DTSS_COLOROP, stage_ops[pick(4)]);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, stage_ops[pick(4)]);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, args[pick(3)]);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, args[pick(3)]);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, args[pick(3)]);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, args[pick(3)]);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, 1 + pick(2));
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, pick(2) ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, pick(2) ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
    // Four rounds in five bind one of the textures, and the rest draw with none.
    device->SetTexture(0, pick(5) ? textures[pick(4)] : nullptr);
    const bool scissor_on = pick(2);
    // The left edge is -3 to 66 and the top -3 to 46, with width 0 to 39 and height 0 to 29. The
    // rectangle may start off the surface, run past it or be empty.
    RECT scissor{pick(70) - 3, pick(50) - 3, 0, 0};
    scissor.right = scissor.left + pick(40);
    scissor.bottom = scissor.top + pick(30);
    device->SetScissorRect(&scissor);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, scissor_on);
    // Only an enabled scissor is checked afterwards, so only then is a copy taken.
    const Pixels before = scissor_on ? read(current) : Pixels{};

    device->BeginScene();
    // One round in eight clears three rectangles. The two random ones may have left above right,
    // and the third spans the whole LONG range.
    if (pick(8) == 0) {
      D3DRECT rects[3];
      for (auto& r : rects) r = {pick(200) - 100, pick(200) - 100, pick(200) - 100, pick(200) - 100};
      rects[2] = {std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max(),
                  std::numeric_limits<LONG>::max()};
      EXPECT_EQ(device->Clear(3, rects, D3DCLEAR_TARGET, rng(), 0, 0), D3D_OK);
    }
    // One round in twenty draws 1000 to 3999 vertices and the rest 3 to 14. A fan has count - 2
    // triangles, so 3 vertices give 1.
    const int count = pick(20) == 0 ? 1000 + pick(3000) : 3 + pick(12);
    vertices.resize(count);
    const bool degenerate = pick(10) == 0;
    for (auto& v : vertices) {
      // Positions reach 20 pixels beyond the surface, and u and v run from -3 to 4, past [0, 1],
      // so wrap and clamp both act.
      v = {wild(rng, -20, w + 20), wild(rng, -20, h + 20), 0, 1, static_cast<D3DCOLOR>(rng()), wild(rng, -3, 4),
           wild(rng, -3, 4)};
      if (degenerate) v.y = vertices[0].y;  // every triangle of zero area
    }
    const bool textured = pick(2);
    device->SetFVF(textured ? kTexFvf : kColorFvf);
    std::vector<ColorVertex> plain;
    // Copies the first five fields so the 20-byte ColorVertex stride matches kColorFvf. TexVertex
    // adds two floats for 28 bytes.
    if (!textured)
      for (const auto& v : vertices) plain.push_back({v.x, v.y, v.z, v.rhw, v.color});
    const HRESULT r = textured ? device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, count - 2, vertices.data(), 28)
                               : device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, count - 2, plain.data(), 20);
    EXPECT_EQ(r, D3D_OK);
    device->EndScene();
    // Leaves no texture bound between rounds or when the textures are released at the end.
    device->SetTexture(0, nullptr);

    if (scissor_on) {
      const Pixels after = read(current);
      // Every pixel outside [left, right) x [top, bottom) must be unchanged, including when the
      // rectangle lies partly off the surface. The first difference stops the test and reports its
      // coordinates.
      for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x)
          if (x < scissor.left || x >= scissor.right || y < scissor.top || y >= scissor.bottom) {
            ASSERT_EQ(after.at(x, y), before.at(x, y)) << x << "," << y;
          }
    }
  }
  // Rebinds the back buffer before the target's surface is released.
  device->SetRenderTarget(0, back);
  back->Release();
  target_s->Release();
  target->Release();
  for (auto* t : textures) t->Release();
  EXPECT_EQ(t::live_resources(device), 0u);
}

}  // namespace
}  // namespace d3d9_test
