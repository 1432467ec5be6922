// What the installer's button and toggle looks share: their fixed bounds and
// the drawing of one skin picture at its own pixel size. Render thread.
#pragma once

namespace nuv::ulix {
class Bitmap;
}

namespace nuv::dravo {
class GraphicContext;
class Primitive;
}  // namespace nuv::dravo

namespace nuv::pinst::PrimSkinLook {

// The square every look invalidates, whatever its pictures' sizes.
constexpr float BOUNDS_SIDE = 1000;

// Bounds (0, 0, 1000, 1000) without margin.
void set_fixed_bounds(dravo::Primitive& primitive);

// The picture, top-left at the primitive's position, one device pixel per
// picture pixel; a picture never loaded draws nothing (and the texture
// layer says so). A null picture draws nothing and says nothing.
void display(const dravo::Primitive& primitive, dravo::GraphicContext& gc, const ulix::Bitmap* picture);

}  // namespace nuv::pinst::PrimSkinLook
