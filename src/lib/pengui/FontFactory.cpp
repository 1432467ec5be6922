/*
 * Looks up a named "APIC" resource in the plug-in and builds a font from it, choosing the font
 * class by the image kind.
 */
#include "pengui/FontFactory.h"

#include "pengui/ApicReader.h"
#include "pengui/MulticolorFont.h"
#include "pengui/UnicolorFont.h"
#include "sys/fnc_plugin.h"

namespace pengui {

FontFactory& FontFactory::use_instance() {
  // Built once, on the first call.
  static FontFactory instance;
  return instance;
}

FontInterface* FontFactory::create(const char* name) {
  if (!name) return nullptr;
  DWORD size = 0;
  const void* data_ptr = sys::get_resource("APIC", name, &size);
  return data_ptr ? create_from_memory(data_ptr, size) : nullptr;
}

FontInterface* FontFactory::create_from_memory(const void* data_ptr, size_t size) {
  ApicImage img;
  if (!ApicReader::read(data_ptr, size, ApicReader::Use::FONT, img)) return nullptr;
  const Point dim(img.width, img.height);
  if (img.kind == 1) return new MulticolorFont(dim, img.pixels_ptr, img.palette_ptr);
  // Any other kind the reader accepts becomes a unicolor font without a palette.
  return new UnicolorFont(dim, img.pixels_ptr);
}

}  // namespace pengui
