// The size of an inline image of a Scripture, for layout. Until images are
// drawn by the text code an inline image takes no room.
#pragma once

namespace nuv::ulix {

class Image;

inline float get_inline_image_width(const Image*) { return 0; }
inline float get_inline_image_height(const Image*) { return 0; }

}  // namespace nuv::ulix
