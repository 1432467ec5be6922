// The fonts stored among the program's data resources (RCDATA) whose names
// end ".TTF" or ".FONT", indexed by the PostScript name that FreeType reads
// from each. Entries point into the resource memory, which stays valid for
// the life of the process.
//
//   const FontResources::Entry* e = FontResources::use_instance().find("Cousine");
//   if (e) FT_New_Memory_Face(lib, e->bytes, e->size, 0, &face);
//
// Filled once, on the thread that first initialises a Font, and read-only
// afterwards.
#pragma once

#include <map>
#include <string>

#include "nuv/util/SingletonBase.h"

namespace nuv::ulix {

class FontResources : public util::SingletonBase<FontResources> {
 public:
  struct Entry {
    bool in_memory = true;
    std::string path;
    const unsigned char* bytes = nullptr;
    unsigned size = 0;
  };

  ~FontResources() override = default;

  // The entry of exactly that name (case-sensitive), or null when no
  // resource carries it.
  const Entry* find(const std::string& postscript_name) const;
  size_t get_count() const { return _entries.size(); }

  // Considers one resource of the module (exposed for the enumeration
  // callback); skips it unless its name fits and FreeType opens it with a
  // PostScript name.
  void add_resource(void* module, const char* name);

 private:
  friend class util::SingletonBase<FontResources>;
  FontResources();

  std::map<std::string, Entry> _entries;
};

}  // namespace nuv::ulix
