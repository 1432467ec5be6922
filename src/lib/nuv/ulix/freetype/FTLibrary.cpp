#include "nuv/ulix/freetype/FTLibrary.h"

#include <windows.h>

namespace nuv::ulix {

namespace {

void open(FT_Library& library) {
  if (library == nullptr && FT_Init_FreeType(&library) != 0) library = nullptr;
}

void close(FT_Library& library) {
  if (library != nullptr) FT_Done_FreeType(library);
  library = nullptr;
}

}  // namespace

FTLibrary::~FTLibrary() {
  // Left open by a process that ended without its shut-down order; faces of
  // fonts that were never released go with their library.
  close(_gui_library);
  close(_video_library);
}

void FTLibrary::init_gui_thread() {
  open(_gui_library);
  _gui_thread.store(GetCurrentThreadId());
}

void FTLibrary::init_video_thread() {
  open(_video_library);
  _video_thread.store(GetCurrentThreadId());
}

void FTLibrary::release_gui_thread() { close(_gui_library); }

void FTLibrary::release_video_thread() { close(_video_library); }

FT_Library* FTLibrary::use_library() {
  const uint32_t self = GetCurrentThreadId();
  if (self == _gui_thread.load()) return _gui_library ? &_gui_library : nullptr;
  if (self == _video_thread.load()) return _video_library ? &_video_library : nullptr;
  return nullptr;
}

}  // namespace nuv::ulix
