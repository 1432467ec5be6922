/*
 * Builds the index of embedded fonts. The constructor enumerates the executable's RCDATA
 * resources, and the callback passes each name to add_resource. add_resource keeps only string
 * names with a matching suffix and opens the resource bytes with FreeType just long enough to read
 * the PostScript name. It then files a pointer to those bytes under that name.
 */
#include "nuv/ulix/freetype/FontResources.h"

#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

#include "nuv/ulix/freetype/FTLibrary.h"

namespace nuv::ulix {

namespace {

bool ends_with(const char* name, size_t length, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return length >= n && std::memcmp(name + length - n, suffix, n) == 0;
}

// Any exception from add_resource is swallowed and TRUE is returned, so one failing resource does
// not stop the enumeration of the rest.
BOOL CALLBACK enum_font(HMODULE module, LPCSTR, LPSTR name, LONG_PTR param) {
  try {
    reinterpret_cast<FontResources*>(param)->add_resource(module, name);
  } catch (...) {
  }
  return TRUE;
}

}  // namespace

FontResources::FontResources() {
  EnumResourceNamesA(GetModuleHandleA(nullptr), RT_RCDATA, &enum_font, reinterpret_cast<LONG_PTR>(this));
}

const FontResources::Entry* FontResources::find(const std::string& postscript_name) const {
  const auto it = _entries.find(postscript_name);
  return it == _entries.end() ? nullptr : &it->second;
}

void FontResources::add_resource(void* module_ptr, const char* name) {
  if (name == nullptr || IS_INTRESOURCE(name)) return;
  const size_t length = std::strlen(name);
  // The suffix test is case-sensitive because it uses memcmp, so a name ending ".ttf" in lower
  // case is skipped.
  if (length < 6 || !(ends_with(name, length, ".FONT") || ends_with(name, length, ".TTF"))) return;
  HMODULE module = static_cast<HMODULE>(module_ptr);
  HRSRC info = FindResourceA(module, name, RT_RCDATA);
  HGLOBAL handle = info ? LoadResource(module, info) : nullptr;
  const DWORD size = info ? SizeofResource(module, info) : 0;
  const void* bytes = handle ? LockResource(handle) : nullptr;
  if (bytes == nullptr || size == 0) return;

  // The calling thread's library; a thread without one (neither the GUI nor
  // the render thread) reads the names with a library of its own.
  FT_Library* library = FTLibrary::use_instance().use_library();
  FT_Library own = nullptr;
  if (library == nullptr) {
    if (FT_Init_FreeType(&own) != 0) return;
    library = &own;
  }
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(*library, static_cast<const FT_Byte*>(bytes), FT_Long(size), 0, &face) == 0) {
    // Bitmap formats such as BDF have no PostScript name: nothing to file it under.
    if (const char* ps_name = FT_Get_Postscript_Name(face)) {
      // A later resource with the same PostScript name overwrites the earlier entry.
      Entry& entry = _entries[ps_name];
      entry = Entry{true, std::string(), static_cast<const unsigned char*>(bytes), unsigned(size)};
    }
    FT_Done_Face(face);
  }
  // Only the temporary library is torn down here, after the face opened with it has been closed.
  if (own != nullptr) FT_Done_FreeType(own);
}

}  // namespace nuv::ulix
