// The rasteriser of the software device: triangle fans of pre-transformed
// vertices into a plane, through texture stage 0 and the blender.
//
// Coverage is decided in fixed point (1/256 pixel) with the top-left rule;
// a triangle that reaches beyond the guard band (or the clip rectangle by
// far) is first clipped in double precision, so its cost is that of its
// visible part. Non-finite positions draw nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "d3d9_internal.h"

namespace win32::d3d9 {

struct StageSetup {
  DWORD color_op = D3DTOP_MODULATE;
  DWORD color_arg1 = D3DTA_TEXTURE;
  DWORD color_arg2 = D3DTA_CURRENT;
  DWORD alpha_op = D3DTOP_SELECTARG1;
  DWORD alpha_arg1 = D3DTA_TEXTURE;
  DWORD alpha_arg2 = D3DTA_CURRENT;
};

struct DrawSetup {
  Plane* target = nullptr;
  RECT clip{};  // inside the target
  // Texture stage 0; `texture` null reads opaque black.
  const Plane* texture = nullptr;
  StageSetup stage;
  bool linear = false;
  bool wrap_u = true;
  bool wrap_v = true;
  // Blending: enabled, D3DBLEND factors, D3DBLENDOP.
  bool blend = false;
  DWORD src_blend = D3DBLEND_ONE;
  DWORD dest_blend = D3DBLEND_ZERO;
  DWORD blend_op = D3DBLENDOP_ADD;
  DWORD cull = D3DCULL_CCW;
};

// Draws `primitives` triangles of a fan; `textured` vertices carry (u, v).
void draw_fan(const DrawSetup& setup, const uint8_t* vertices, size_t primitives, size_t stride, bool textured);

// Fills a rectangle of the plane (already clipped) with one colour.
void fill_rect(Plane& plane, const RECT& rect, uint32_t color);

}  // namespace win32::d3d9
