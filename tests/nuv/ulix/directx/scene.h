// The drawing engine's test scene: clipped and translated fills, alpha
// steps, coloured and repeated images, the seven blend modes, a path, a
// clear, and sprung images, on 128 x 96 pixels. Its picture is
// golden/scene.png (colour beside alpha); every profile and every drawer of
// it must give that picture.
#pragma once

#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/GraphicContextInterface.h"

namespace directx_test {

constexpr int SCENE_WIDTH = 128;
constexpr int SCENE_HEIGHT = 96;

// Draws the whole scene through the context; `tile` and `odd` are the
// premultiplied pictures data/tile16.png and data/odd10x6.png.
void draw_scene(nuv::ulix::GraphicContextInterface& gc, const nuv::ulix::Bitmap& tile,
                const nuv::ulix::Bitmap& odd);

}  // namespace directx_test
