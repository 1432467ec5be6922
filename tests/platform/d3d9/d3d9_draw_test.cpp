// What the software device draws: coverage of rectangles and meshes,
// textures with point and bilinear sampling, wrap and clamp, the blend
// set-ups, the scissor and Clear. Each result is compared with its closed
// form computed here and with a small golden picture (colour left, alpha
// right).
#include <algorithm>
#include <functional>
#include <random>

#include "d3d9_fixture.h"

namespace d3d9_test {
namespace {

class DrawTest : public DeviceTest {};

// Builds a w by h picture of one colour; the element count is formed in size_t so that the product
// is not taken in int.
Pixels filled(int w, int h, uint32_t c) {
  Pixels p;
  p.width = w;
  p.height = h;
  p.data.assign(static_cast<size_t>(w) * h, c);
  return p;
}

// Clips the rectangle to the picture before writing. Negative origins and overhangs are cut, and a
// zero or negative width or height writes nothing. For example, fill(p, -3, -2, 6, 5) on a 40 by
// 30 picture sets only columns 0 to 2 of rows 0 to 2.
void fill(Pixels& p, int x, int y, int w, int h, uint32_t c) {
  for (int j = std::max(y, 0); j < std::min(y + h, p.height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, p.width); ++i) p.at(i, j) = c;
}

TEST_F(DrawTest, IntegerRectanglesCoverExactlyTheirPixels) {
  open(40, 30);
  states_for_drawing();
  struct Rect {
    int x, y, w, h;
    uint32_t color;
  };
  // The cases include rectangles partly off the target on each side, one of zero width that must
  // cover nothing, and a 3 by 3 rectangle drawn over a 7 by 7 one, where the later rectangle wins.
  // One colour has alpha 0x80, which must be stored as it is because blending is off.
  const Rect rects[] = {
      {2, 2, 5, 4, 0xFFFF0000},     {10, 1, 1, 1, 0xFF00FF00},  {12, 5, 8, 3, 0xFF0000FF},
      {-3, -2, 6, 5, 0xFFFFFF00},   {35, 25, 10, 10, 0xFF00FFFF}, {20, 10, 0, 5, 0xFFFFFFFF},
      {22, 14, 7, 7, 0x80FF00FF},   {24, 16, 3, 3, 0xFF808080},  {0, 29, 40, 1, 0xFF804000},
      {39, 0, 1, 29, 0xFF0080FF},
  };
  // Clears to the same opaque black the expected picture starts from.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  Pixels expected = filled(40, 30, 0xFF000000);
  for (const Rect& r : rects) {
    // Every x in the table differs, so the trace names the failing rectangle.
    SCOPED_TRACE(r.x);
    // Blending is off, so each rectangle replaces what is under it. The expected picture is
    // therefore filled in the same order as the drawing.
    EXPECT_EQ(fan(rect(r.x, r.y, r.w, r.h, r.color)), D3D_OK);
    fill(expected, r.x, r.y, r.w, r.h, r.color);
  }
  ASSERT_EQ(device->EndScene(), D3D_OK);
  const Pixels shown = read_back_buffer();
  EXPECT_EQ(shown, expected) << first_difference(shown, expected);
  EXPECT_TRUE(matches_golden(shown, "d3d9_rectangles"));
}

// A rectangle cut into jittered cells, each split along a random diagonal,
// with vertices on a quarter-pixel grid so that many edges pass exactly
// through pixel centres. Drawn additively, every pixel must be hit once.
struct Mesh {
  // Each inner vector is one triangle fan, with three or four vertices.
  std::vector<std::vector<ColorVertex>> fans;
};

// Lays out a 7 by 6 grid of vertices rounded to quarter pixels. Only interior coordinates are
// jittered, by -2 to +2 pixels, so the outer vertices stay on the rectangle's edges. For width 48,
// column 1 starts at x = 8. For height 36, row 1 starts at 7.2, which rounds to 7.25. The same
// seed always gives the same mesh.
Mesh tiling(int width, int height, uint32_t seed, bool coloured) {
  std::mt19937 rng(seed);
  const int nx = 6, ny = 5;
  std::uniform_int_distribution<int> jitter(-8, 8);  // quarter pixels
  std::vector<float> xs((nx + 1) * (ny + 1)), ys((nx + 1) * (ny + 1));
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      float x = static_cast<float>(i * width) / nx;
      float y = static_cast<float>(j * height) / ny;
      x = std::round(x * 4) / 4;
      y = std::round(y * 4) / 4;
      if (i > 0 && i < nx) x += jitter(rng) / 4.0f;
      if (j > 0 && j < ny) y += jitter(rng) / 4.0f;
      // The -0.5 puts the grid on the device's pixel-centre convention, as rect() does.
      xs[j * (nx + 1) + i] = x - 0.5f;
      ys[j * (nx + 1) + i] = y - 0.5f;
    }
  Mesh mesh;
  std::uniform_int_distribution<int> coin(0, 1);
  std::uniform_int_distribution<uint32_t> hue(0, 0xFFFFFF);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      // Corners of cell (i, j) in order: top-left, top-right, bottom-right, bottom-left.
      const int c[4] = {j * (nx + 1) + i, j * (nx + 1) + i + 1, (j + 1) * (nx + 1) + i + 1, (j + 1) * (nx + 1) + i};
      auto v = [&](int k, D3DCOLOR color) { return ColorVertex{xs[c[k]], ys[c[k]], 0, 1, color}; };
      // Each uncoloured triangle adds 1 to every channel under ONE/ONE blending. A pixel hit once
      // reads 0x01010101, hit twice 0x02020202, and missed 0. hue is drawn only when coloured, so
      // the later coin flips differ from the uncoloured run of the same seed.
      const D3DCOLOR a = coloured ? 0xFF000000 | hue(rng) : 0x01010101;
      const D3DCOLOR b = coloured ? 0xFF000000 | hue(rng) : 0x01010101;
      // The fan {0,1,2,3} gives triangles (0,1,2) and (0,2,3). The order {0,3,2,1} gives the same
      // two triangles with the opposite winding. Culling is off, so both windings draw.
      if (coin(rng)) {
        // Diagonal 0-2: one fan of both triangles, either winding.
        if (coin(rng))
          mesh.fans.push_back({v(0, a), v(1, a), v(2, a), v(3, a)});
        else
          mesh.fans.push_back({v(0, a), v(3, a), v(2, a), v(1, a)});
      } else {
        // Diagonal 1-3: two single triangles.
        mesh.fans.push_back({v(0, a), v(1, a), v(3, a)});
        // Randomises the winding of the second triangle only.
        if (coin(rng))
          mesh.fans.push_back({v(1, b), v(2, b), v(3, b)});
        else
          mesh.fans.push_back({v(1, b), v(3, b), v(2, b)});
      }
    }
  return mesh;
}

TEST_F(DrawTest, RandomMeshesTilingARectangleCoverEveryPixelOnce) {
  open(48, 36);
  states_for_drawing();
  // Additive blending makes overlaps and gaps show up as values other than 0x01010101.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    // The sums start from zero on each seed.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 0);
    device->BeginScene();
    for (const auto& f : tiling(48, 36, seed, false).fans) ASSERT_EQ(fan(f), D3D_OK);
    device->EndScene();
    const Pixels shown = read_back_buffer();
    const Pixels once = filled(48, 36, 0x01010101);
    EXPECT_EQ(shown, once) << first_difference(shown, once);
  }
  // One mesh in colour, to look at.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->BeginScene();
  for (const auto& f : tiling(48, 36, 1, true).fans) fan(f);
  device->EndScene();
  EXPECT_TRUE(matches_golden(read_back_buffer(), "d3d9_mesh"));
}

// Bilinear sampling's closed form: texel centres at integers, weights in
// 1/256, horizontal then vertical blends rounded to nearest.
uint32_t lerp(uint32_t a, uint32_t b, uint32_t w) {
  // Blends each of the four 8-bit channels on its own. w is the weight of b, out of 256, and +128
  // rounds to nearest. For example, x = 0, y = 255, w = 128 gives (0 + 32640 + 128) >> 8 = 128.
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    const uint32_t x = (a >> (8 * c)) & 0xFF, y = (b >> (8 * c)) & 0xFF;
    out |= ((x * (256 - w) + y * w + 128) >> 8) << (8 * c);
  }
  return out;
}

uint32_t bilinear(const Pixels& t, double s, double u, bool wrap) {
  // Quantises both coordinates to 1/256 of a texel. Texel centres sit at integer coordinates.
  const long s8 = std::lround(s * 256), t8 = std::lround(u * 256);
  auto at = [&](long i, long j) {
    if (wrap) {
      // The double modulo keeps negative indices in range. For example, i = -1 on width 16 gives
      // 15.
      i = ((i % t.width) + t.width) % t.width;
      j = ((j % t.height) + t.height) % t.height;
    } else {
      i = std::clamp<long>(i, 0, t.width - 1);
      j = std::clamp<long>(j, 0, t.height - 1);
    }
    return t.at(static_cast<int>(i), static_cast<int>(j));
  };
  // >> floors negative values, and & 255 keeps the positive fraction. For example, s = -0.5 gives
  // s8 = -128, so i = -1 and fs = 128: half of texel -1 (clamped or wrapped) and half of texel 0.
  const long i = s8 >> 8, j = t8 >> 8;
  const uint32_t fs = s8 & 255, ft = t8 & 255;
  // The two horizontal blends come first, then the vertical blend between them, each rounded by
  // lerp.
  return lerp(lerp(at(i, j), at(i + 1, j), fs), lerp(at(i, j + 1), at(i + 1, j + 1), fs), ft);
}

// At 1:1, point and bilinear sampling both hit texel centres exactly, so both expect the texture
// itself. The 2x case maps pixel x to texel (x + 0.5) / 2 - 0.5. For example, x = 0 gives -0.25: i
// = -1 with fs = 192, which clamps to texel 0. With u running to 2.5 over 40 pixels, one repeat is
// 16 pixels, hence x % 16. The wrap_bilinear quad is again 1:1 in both axes, so texel coordinates
// equal pixel coordinates.
TEST_F(DrawTest, TexturedQuadsSampleAsTheClosedFormSays) {
  const Pixels tex = pattern(16, 12, 2);
  struct Case {
    const char* name;
    int w, h;        // quad size in pixels
    float u1, v1;    // far texture coordinates (near ones are 0)
    bool linear, wrap;
    // Gives the value expected inside the c.w by c.h quad; every pixel outside it stays 0.
    std::function<uint32_t(int x, int y)> expected;
  };
  const Case cases[] = {
      {"d3d9_texture_point", 16, 12, 1, 1, false, false, [&](int x, int y) { return tex.at(x, y); }},
      {"d3d9_texture_bilinear", 16, 12, 1, 1, true, false, [&](int x, int y) { return tex.at(x, y); }},
      {"d3d9_texture_bilinear_2x", 32, 24, 1, 1, true, false,
       [&](int x, int y) { return bilinear(tex, (x + 0.5) / 2 - 0.5, (y + 0.5) / 2 - 0.5, false); }},
      {"d3d9_texture_wrap", 40, 12, 2.5f, 1, false, true, [&](int x, int y) { return tex.at(x % 16, y); }},
      {"d3d9_texture_wrap_bilinear", 40, 30, 2.5f, 2.5f, true, true,
       [&](int x, int y) { return bilinear(tex, x, y, true); }},
      {"d3d9_texture_clamp", 40, 12, 2.5f, 1, false, false,
       [&](int x, int y) { return tex.at(std::min(x, 15), y); }},
  };
  open(40, 30);
  IDirect3DTexture9* texture = texture_of(tex);
  ASSERT_TRUE(texture);
  states_for_drawing();
  textured_stage();
  // The texture stays bound across all cases. Only the sampler states change between them.
  device->SetTexture(0, texture);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing to 0 matches the expected picture outside the quad.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 0);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, c.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, c.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.wrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, c.wrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
    device->BeginScene();
    ASSERT_EQ(fan(tex_rect(0, 0, c.w, c.h, 0, 0, c.u1, c.v1)), D3D_OK);
    device->EndScene();
    const Pixels shown = read_back_buffer();
    Pixels expected = filled(40, 30, 0);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) expected.at(x, y) = c.expected(x, y);
    EXPECT_EQ(shown, expected) << first_difference(shown, expected);
    EXPECT_TRUE(matches_golden(shown, c.name));
  }
  // Unbinds the texture before releasing it.
  device->SetTexture(0, nullptr);
  texture->Release();
}

// Expects each channel to be t::mul8 of the texel and the vertex colour, as the MODULATE stage set
// by textured_stage combines them. There is no Clear between colours: the quad covers the whole 16
// by 12 target with blending off, so every draw replaces every pixel.
TEST_F(DrawTest, TextureModulatedByTheVertexColour) {
  open(16, 12);
  const Pixels tex = pattern(16, 12, 2);
  IDirect3DTexture9* texture = texture_of(tex);
  states_for_drawing();
  textured_stage();
  device->SetTexture(0, texture);
  const D3DCOLOR colours[] = {0xFFFFFFFF, 0x80808080, 0x7F3FBF10, 0x00000000};
  for (D3DCOLOR c : colours) {
    SCOPED_TRACE(c);
    device->BeginScene();
    fan(tex_rect(0, 0, 16, 12, 0, 0, 1, 1, c));
    device->EndScene();
    const Pixels shown = read_back_buffer();
    Pixels expected = tex;
    for (auto& v : expected.data) {
      uint32_t out = 0;
      // Works through channels 0 to 3 (B, G, R, A), multiplying each texel byte by the matching
      // byte of c.
      for (int ch = 0; ch < 4; ++ch) out |= t::mul8((v >> (8 * ch)) & 0xFF, (c >> (8 * ch)) & 0xFF) << (8 * ch);
      v = out;
    }
    EXPECT_EQ(shown, expected) << first_difference(shown, expected);
  }
  device->SetTexture(0, nullptr);
  texture->Release();
}

// The seven blend set-ups of the drawing engine, over a known background.
TEST_F(DrawTest, BlendSetUpsFollowTheFormula) {
  // Pairs one blend operation with its source and destination factors.
  struct Mode {
    const char* name;
    DWORD op, src, dest;
  };
  // "normal" is source-over on premultiplied colour. "multiply" is S·D + D·(1 − Sa). "screen" is
  // S·(1 − D) + D.
  const Mode modes[] = {
      {"normal", D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA},
      {"multiply", D3DBLENDOP_ADD, D3DBLEND_DESTCOLOR, D3DBLEND_INVSRCALPHA},
      {"screen", D3DBLENDOP_ADD, D3DBLEND_INVDESTCOLOR, D3DBLEND_ONE},
      {"copy", D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ZERO},
      {"add", D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ONE},
      {"max", D3DBLENDOP_MAX, D3DBLEND_ONE, D3DBLEND_ONE},
      {"min", D3DBLENDOP_MIN, D3DBLEND_ONE, D3DBLEND_ONE},
  };
  const int w = 64, h = 16;
  const Pixels background = premultiplied(pattern(w, h, 4));
  Pixels source = pattern(w, h, 3);
  // Another arrangement for the source: flipped across, alpha from 0 to 255.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      source.at(x, y) = (source.at(w - 1 - x, y) & 0x00FFFFFF) | static_cast<uint32_t>((x * 255 / (w - 1))) << 24;
  // Premultiplies after the alpha ramp (0 at x = 0, 255 at x = 63) is written, so the colour is
  // scaled by that ramp.
  source = premultiplied(source);

  open(w, h);
  IDirect3DTexture9* back_tex = texture_of(background);
  IDirect3DTexture9* src_tex = texture_of(source);
  states_for_drawing();
  textured_stage();
  // Collects the seven results as stacked bands of h rows for one golden picture.
  Pixels sheet = filled(w, h * 7, 0);
  int row = 0;
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 0);
    device->BeginScene();
    // Lays the background down opaque with blending off. The expected formula takes the target as
    // exactly the background, so it relies on modulating by the default white vertex colour
    // leaving texels unchanged.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTexture(0, back_tex);
    fan(tex_rect(0, 0, w, h, 0, 0, 1, 1));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    ASSERT_EQ(device->SetRenderState(D3DRS_BLENDOP, m.op), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_SRCBLEND, m.src), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_DESTBLEND, m.dest), D3D_OK);
    device->SetTexture(0, src_tex);
    fan(tex_rect(0, 0, w, h, 0, 0, 1, 1));
    // Unbinds within each pass, so the next pass starts from no texture.
    device->SetTexture(0, nullptr);
    device->EndScene();
    const Pixels shown = read_back_buffer();
    Pixels expected = filled(w, h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t s = source.at(x, y), d = background.at(x, y);
        uint32_t out = 0;
        for (int ch = 0; ch < 4; ++ch) {
          // sa is the source alpha and is used for all four channels, alpha included.
          const uint32_t sc = (s >> (8 * ch)) & 0xFF, dc = (d >> (8 * ch)) & 0xFF, sa = s >> 24;
          // Covers only the factors named in modes; every other value is treated as INVDESTCOLOR.
          auto factor = [&](DWORD f) -> uint32_t {
            switch (f) {
              case D3DBLEND_ZERO: return 0;
              case D3DBLEND_ONE: return 255;
              case D3DBLEND_INVSRCALPHA: return 255 - sa;
              case D3DBLEND_DESTCOLOR: return dc;
              default: return 255 - dc;  // INVDESTCOLOR
            }
          };
          // MAX and MIN ignore the factors. ADD sums the two weighted terms and saturates at 255.
          uint32_t v = m.op == D3DBLENDOP_MAX   ? std::max(sc, dc)
                       : m.op == D3DBLENDOP_MIN ? std::min(sc, dc)
                                                : std::min(255u, t::mul8(sc, factor(m.src)) + t::mul8(dc, factor(m.dest)));
          out |= v << (8 * ch);
        }
        expected.at(x, y) = out;
        // Copies the device's result, not the expected one, into row band `row`.
        sheet.at(x, row * h + y) = shown.at(x, y);
      }
    EXPECT_EQ(shown, expected) << first_difference(shown, expected);
    ++row;
  }
  EXPECT_TRUE(matches_golden(sheet, "d3d9_blend"));
  back_tex->Release();
  src_tex->Release();
}

TEST_F(DrawTest, ScissorLimitsDrawingAndClear) {
  open(32, 24);
  states_for_drawing();
  // This Clear runs before the scissor is enabled, so it covers the whole target.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0, 0);
  Pixels expected = filled(32, 24, 0xFFFFFFFF);
  // RECT right and bottom are exclusive: columns 5 to 19 and rows 3 to 10, which is the 15 by 8
  // block filled below.
  const RECT scissor{5, 3, 20, 11};
  ASSERT_EQ(device->SetScissorRect(&scissor), D3D_OK);
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  device->BeginScene();
  // The quad overhangs the target on every side; only the scissor's pixels change.
  fan(rect(-10, -10, 60, 60, 0xFFFF0000));
  fill(expected, 5, 3, 15, 8, 0xFFFF0000);
  // A scissor reaching past the target is cut to it.
  const RECT wide{26, 14, 400, 400};
  device->SetScissorRect(&wide);
  fan(rect(0, 0, 32, 24, 0xFF00A000));
  // The scissor 26..400 by 14..400 on a 32 by 24 target leaves 6 by 10 pixels.
  fill(expected, 26, 14, 6, 10, 0xFF00A000);
  // Clear keeps to the scissor as well.
  const RECT corner{1, 18, 10, 23};
  device->SetScissorRect(&corner);
  // This Clear runs inside the scene with the scissor on and must touch only columns 1 to 9 and
  // rows 18 to 22.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 0, 0);
  fill(expected, 1, 18, 9, 5, 0xFF0000FF);
  // Off, the whole quad draws.
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
  // The quad lies over white only, so its full 6 by 6 shows that the scissor no longer applies.
  fan(rect(22, 2, 6, 6, 0xFF404040));
  fill(expected, 22, 2, 6, 6, 0xFF404040);
  device->EndScene();
  const Pixels shown = read_back_buffer();
  EXPECT_EQ(shown, expected) << first_difference(shown, expected);
  EXPECT_TRUE(matches_golden(shown, "d3d9_scissor"));
}

TEST_F(DrawTest, ClearFillsItsRectanglesInsideTheTarget) {
  open(24, 16);
  // The alpha 0x80 must be stored unchanged by Clear.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80102030, 0, 0), D3D_OK);
  // D3DRECT holds x1, y1, x2, y2, with x2 and y2 exclusive. {-4,10,3,30} clips to columns 0 to 2
  // and rows 10 to 15. {20,-3,40,4} clips to columns 20 to 23 and rows 0 to 3. {10,10,8,12} has x2
  // < x1.
  const D3DRECT rects[] = {{2, 2, 6, 5}, {-4, 10, 3, 30}, {20, -3, 40, 4}, {10, 10, 8, 12}, {12, 6, 13, 7}};
  ASSERT_EQ(device->Clear(5, rects, D3DCLEAR_TARGET, 0xFFE0C000, 0, 0), D3D_OK);
  Pixels expected = filled(24, 16, 0x80102030);
  fill(expected, 2, 2, 4, 3, 0xFFE0C000);
  fill(expected, 0, 10, 3, 6, 0xFFE0C000);
  fill(expected, 20, 0, 4, 4, 0xFFE0C000);
  fill(expected, 12, 6, 1, 1, 0xFFE0C000);  // the inverted one clears nothing
  const Pixels shown = read_back_buffer();
  EXPECT_EQ(shown, expected) << first_difference(shown, expected);
  EXPECT_TRUE(matches_golden(shown, "d3d9_clear"));

  struct Bad {
    DWORD count;
    const D3DRECT* rects;
    DWORD flags;
  };
  // Four calls, each of which must fail: a count with no rectangles, rectangles with a zero count,
  // a Z-buffer clear with no depth buffer requested in the present parameters, and a stencil-only
  // clear.
  for (const Bad& b : {Bad{1, nullptr, D3DCLEAR_TARGET}, Bad{0, rects, D3DCLEAR_TARGET},
                       Bad{0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER}, Bad{0, nullptr, D3DCLEAR_STENCIL}}) {
    EXPECT_EQ(device->Clear(b.count, b.rects, b.flags, 0, 0, 0), D3DERR_INVALIDCALL);
  }
  // None of the failed calls may change any pixel.
  EXPECT_EQ(read_back_buffer(), expected);
}

TEST_F(DrawTest, VertexColoursVaryLinearly) {
  // Only row 1 and only the red channel are checked. Alpha stays 0xFF, and green and blue stay 0.
  open(17, 3);
  states_for_drawing();
  device->BeginScene();
  // Red from 0 at the left centre to 255 at the right centre: 15.9375 a pixel.
  std::vector<ColorVertex> v = {{-0.5f, -0.5f, 0, 1, 0xFF000000},
                                {16.5f, -0.5f, 0, 1, 0xFFFF0000},
                                {16.5f, 2.5f, 0, 1, 0xFFFF0000},
                                {-0.5f, 2.5f, 0, 1, 0xFF000000}};
  fan(v);
  device->EndScene();
  const Pixels shown = read_back_buffer();
  for (int x = 0; x < 17; ++x) {
    // The vertices lie on the outer pixel edges, -0.5 and 16.5. Pixel x's centre is therefore x +
    // 0.5 from the left edge over a span of 17, or 15 per pixel. For example, x = 0 expects
    // lround(7.5) = 8 and x = 16 expects lround(247.5) = 248.
    const double red = 255.0 * (x + 0.5) / 17.0;
    EXPECT_EQ(shown.at(x, 1), 0xFF000000u | static_cast<uint32_t>(std::lround(red)) << 16) << x;
  }
}

}  // namespace
}  // namespace d3d9_test
