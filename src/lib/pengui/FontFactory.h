// Makes bitmap fonts from the plug-in library's "APIC" resources: kind 1
// with 8 bits gives a MulticolorFont, kind 2 with 0 bits a UnicolorFont.
// One process-wide instance.
//
//   std::unique_ptr<pengui::FontInterface> font(pengui::FontFactory::use_instance().create("FONT_02"));
#pragma once

#include <cstddef>

namespace pengui {

class FontInterface;

class FontFactory {
 public:
  static FontFactory& use_instance();
  virtual ~FontFactory() = default;

  // A new font (the caller owns it), or null when the resource is missing or refused.
  virtual FontInterface* create(const char* name);

  // The same from a resource image in memory, which must outlive the font.
  static FontInterface* create_from_memory(const void* data_ptr, size_t size);
};

}  // namespace pengui
