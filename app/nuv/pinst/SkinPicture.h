// A skin picture named by a script's URL ("rsrc://..." or "file://..."),
// decoded with premultiplied alpha. GUI thread.
//
//   ulix::Bitmap picture;
//   if (load_skin_picture("rsrc://nuv.license.png", picture)) image->_bitmap.stage(picture);
#pragma once

#include <string>

namespace nuv::ulix {
class Bitmap;
}

namespace nuv::pinst {

// False, `out` untouched, when nothing could be read at the URL. Bytes that
// are not a picture give true and an empty `out`.
bool load_skin_picture(const std::string& url, ulix::Bitmap& out);

}  // namespace nuv::pinst
