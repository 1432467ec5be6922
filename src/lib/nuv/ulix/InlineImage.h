// The size of an inline image of a Scripture, for layout: its picture's
// size; a character without image takes no room.
#pragma once

#include "nuv/ulix/directx/Image.h"

namespace nuv::ulix {

inline float get_inline_image_width(const Image* image) { return image ? float(image->get_width()) : 0.0f; }
inline float get_inline_image_height(const Image* image) { return image ? float(image->get_height()) : 0.0f; }

}  // namespace nuv::ulix
