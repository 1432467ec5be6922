#include "SkinPicture.h"

#include <vector>

#include "Engine.h"
#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/ImageLoader.h"

namespace nuv::pinst {

bool load_skin_picture(const std::string& url, ulix::Bitmap& out) {
  std::vector<char> data;
  if (Engine::load_url(data, url) != 0) return false;
  // Bytes that are not a picture, or a picture cut short, empty the skin.
  ulix::Bitmap fresh;
  if (!ulix::ImageLoader::use_instance().load_from_memory(fresh, data.data(), static_cast<int>(data.size()), true))
    fresh = ulix::Bitmap();
  out.swap(fresh);
  return true;
}

}  // namespace nuv::pinst
