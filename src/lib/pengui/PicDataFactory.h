// Makes picture data from the plug-in library's "APIC" resources, reading
// their pixels in place. One process-wide instance.
//
//   std::unique_ptr<pengui::PicDataInterface> bkg(pengui::PicDataFactory::use_instance().create("BKG_21_MAIN"));
//   if (!bkg) ...   // missing or invalid resource
#pragma once

#include <cstddef>

namespace pengui {

class PicDataInterface;

class PicDataFactory {
 public:
  static PicDataFactory& use_instance();
  virtual ~PicDataFactory() = default;

  // A new object (the caller owns it), or null when the resource is missing
  // or refused.
  virtual PicDataInterface* create(const char* name);

  // The same from a resource image in memory, which must outlive the object.
  static PicDataInterface* create_from_memory(const void* data_ptr, size_t size);
};

}  // namespace pengui
