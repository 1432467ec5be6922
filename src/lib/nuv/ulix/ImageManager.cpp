/*
 * Caches Images and SprungImages in a map keyed by engine, name and options. Each getter builds a
 * key and calls find_or_load, which either answers the existing entry or loads the PNG, scales it,
 * filters it and wraps it in a new container. The getters copy the cached object out, or answer an
 * empty one when loading failed. Containers own what they hold and release it when destroyed, so
 * release_engine and release_all free resources just by erasing entries.
 */
#include "nuv/ulix/ImageManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/Downsampler.h"
#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/ImageLoader.h"
#include "nuv/ulix/directx/float_int.h"
#include "nuv/util/log_fmt.h"

namespace nuv::ulix {

// A strict weak order over every field, so two keys that differ in any option, the filter function
// included, map to separate entries.
bool ImageManager::Key::operator<(const Key& o) const {
  // Addresses compare as numbers; rectangles and sizes by their own order.
  const auto engine_of = [](DirectXEngine* e) { return reinterpret_cast<uintptr_t>(e); };
  const auto filter_of = [](Filter f) { return reinterpret_cast<uintptr_t>(f); };
  if (engine_of(engine) != engine_of(o.engine)) return engine_of(engine) < engine_of(o.engine);
  if (name != o.name) return name < o.name;
  if (filter_of(filter) != filter_of(o.filter)) return filter_of(filter) < filter_of(o.filter);
  if (repeat_x != o.repeat_x) return repeat_x < o.repeat_x;
  if (repeat_y != o.repeat_y) return repeat_y < o.repeat_y;
  if (smooth != o.smooth) return smooth < o.smooth;
  if (sprung != o.sprung) return sprung < o.sprung;
  // Centres use Rect's own operator< in both directions, so equal rectangles fall through to the
  // next field.
  if (centre < o.centre) return true;
  if (o.centre < centre) return false;
  if (scaled != o.scaled) return scaled < o.scaled;
  return size < o.size;
}

ImageManager::ImageContainer::~ImageContainer() {
  if (image) {
    const char* name = image->get_name();
    // A count left above zero after the cache's release is logged as a leak; the image is deleted
    // either way.
    if (image->release() > 0)
      util::log_fmt(util::LogMgr::Level_ERROR, "ImageManager, " __DATE__, __LINE__, "Image %1% leaked.",
                    name ? name : "<Unknown>");
    // find_or_load allocated this name buffer with new[], so it is freed here, after the log has
    // used it.
    delete[] name;
    delete image;
  }
  if (sprung) {
    sprung->release();
    delete sprung;
  }
}

ImageManager::~ImageManager() = default;

ImageManager::ImageContainer* ImageManager::find_or_load(GraphicContextInterface& gc, const Key& key) {
  auto found = _map.find(key);
  // Failed loads are not stored, so each later request for the same key tries the load again.
  if (found != _map.end()) return found->second.get();
  Bitmap bitmap;
  if (!ImageLoader::use_instance().load(bitmap, key.name, true)) return nullptr;
  // Scaling happens only when the requested size differs from the decoded one: a 32×32 PNG asked
  // for at 24×24 is downsampled, while one asked for at 32×32 is kept as is.
  if (key.scaled && wexa::Rect(0, 0, key.size.w, key.size.h) !=
                        wexa::Rect(0, 0, float(bitmap.get_width()), float(bitmap.get_height()))) {
    Downsampler downsampler;
    // Sizes go through trunc_i32, and negatives become 0 before the unsigned cast.
    downsampler.set_size(static_cast<unsigned>(std::max(0, trunc_i32(key.size.w))),
                         static_cast<unsigned>(std::max(0, trunc_i32(key.size.h))));
    Bitmap scaled;
    downsampler.downsample(scaled, bitmap);
    bitmap.swap(scaled);
  }
  // The filter runs after scaling, so it sees the final pixels.
  if (key.filter) key.filter(bitmap);
  auto container = std::make_unique<ImageContainer>();
  if (key.sprung) {
    container->sprung = new SprungImage(gc, bitmap, key.centre, key.repeat_x, key.repeat_y, key.smooth);
  } else {
    container->image = new Image(gc, bitmap, key.repeat_x, key.repeat_y, key.smooth);
    // The image gets a zero-terminated copy of the name; the container's destructor frees it.
    char* name = new char[key.name.size() + 1];
    std::memcpy(name, key.name.c_str(), key.name.size() + 1);
    container->image->set_name(name);
  }
  ImageContainer* made = container.get();
  _map.emplace(key, std::move(container));
  return made;
}

namespace {

// What every kind of picture is looked up by; the kinds add their own.
ImageManager::Key key_of(GraphicContextInterface& gc, const std::string& name, ImageManager::Filter filter,
                         int repeat_x, int repeat_y, int smooth) {
  ImageManager::Key key;
  // The engine is part of the key, so the same picture used by two engines is loaded once for each
  // engine.
  key.engine = &gc.use_engine();
  key.name = name;
  key.filter = filter;
  key.repeat_x = repeat_x;
  key.repeat_y = repeat_y;
  key.smooth = smooth;
  return key;
}

Image image_in(const ImageManager::ImageContainer* container) {
  return container && container->image ? *container->image : Image();
}

}  // namespace

Image ImageManager::get_image(GraphicContextInterface& gc, const std::string& name, Filter filter, int repeat_x,
                              int repeat_y, int smooth) {
  return image_in(find_or_load(gc, key_of(gc, name, filter, repeat_x, repeat_y, smooth)));
}

Image ImageManager::get_scaled_image(GraphicContextInterface& gc, const std::string& name, const wexa::Size& size,
                                     Filter filter, int repeat_x, int repeat_y, int smooth) {
  Key key = key_of(gc, name, filter, repeat_x, repeat_y, smooth);
  key.scaled = true;
  key.size = size;
  return image_in(find_or_load(gc, key));
}

SprungImage ImageManager::get_sprung_image(GraphicContextInterface& gc, const std::string& name,
                                           const wexa::Rect& centre, Filter filter, int repeat_x, int repeat_y,
                                           int smooth) {
  Key key = key_of(gc, name, filter, repeat_x, repeat_y, smooth);
  key.sprung = true;
  key.centre = centre;
  ImageContainer* container = find_or_load(gc, key);
  return container && container->sprung ? *container->sprung : SprungImage();
}

// Erases each entry whose image or sprung image reports this engine; erasing runs the container's
// destructor, which releases it.
void ImageManager::release_engine(DirectXEngine* engine) {
  for (auto it = _map.begin(); it != _map.end();) {
    const ImageContainer& c = *it->second;
    const DirectXEngine* owner = c.image ? c.image->get_engine() : c.sprung ? c.sprung->get_engine() : nullptr;
    if (owner == engine)
      it = _map.erase(it);
    else
      ++it;
  }
}

void ImageManager::release_all() { _map.clear(); }

void ImageManager::desaturate(Bitmap& bitmap) {
  PixArgb* p = bitmap.get_data();
  const long long count = static_cast<long long>(bitmap.get_width()) * bitmap.get_height();
  for (long long i = 0; i < count; ++i) {
    // For example, B 30, G 60 and R 90 sum to 180; times 85 that is 15300, and shifted right by 8
    // it gives 59. White, 255 each, gives 254.
    const unsigned grey = ((unsigned(p[i].b) + p[i].g + p[i].r) * 85u) >> 8;
    p[i].b = p[i].g = p[i].r = static_cast<uint8_t>(grey);
  }
}

}  // namespace nuv::ulix
