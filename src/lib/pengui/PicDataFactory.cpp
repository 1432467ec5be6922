/*
 * Turns an APIC resource into one of four picture classes: create looks the resource up by name,
 * and create_from_memory lets ApicReader check the image before choosing the class from its kind
 * and bit depth.
 */
#include "pengui/PicDataFactory.h"

#include "pengui/AlphaPicData24.h"
#include "pengui/AlphaPicData8.h"
#include "pengui/ApicReader.h"
#include "pengui/PicData24.h"
#include "pengui/PicData8.h"
#include "sys/fnc_plugin.h"

namespace pengui {

PicDataFactory& PicDataFactory::use_instance() {
  static PicDataFactory instance;
  return instance;
}

PicDataInterface* PicDataFactory::create(const char* name) {
  if (!name) return nullptr;
  DWORD size = 0;
  // size receives the resource's length, which the reader uses for its checks.
  const void* data_ptr = sys::get_resource("APIC", name, &size);
  return data_ptr ? create_from_memory(data_ptr, size) : nullptr;
}

PicDataInterface* PicDataFactory::create_from_memory(const void* data_ptr, size_t size) {
  ApicImage img;
  // A refused image yields null, so no object is built over unchecked data.
  if (!ApicReader::read(data_ptr, size, ApicReader::Use::PICTURE, img)) return nullptr;
  const Point dim(img.width, img.height);
  // Kind 0 at 8 bpp gives PicData8, kind 0 otherwise PicData24, any other kind at 8 bpp
  // AlphaPicData8, and the rest AlphaPicData24.
  if (img.kind == 0 && img.bpp == 8) return new PicData8(dim, img.pixels_ptr, img.palette_ptr);
  if (img.kind == 0) return new PicData24(dim, img.pixels_ptr);
  if (img.bpp == 8) return new AlphaPicData8(dim, img.pixels_ptr, img.palette_ptr);
  return new AlphaPicData24(dim, img.pixels_ptr);
}

}  // namespace pengui
