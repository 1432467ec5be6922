// The FreeType libraries of the process: one for the GUI thread and one for
// the render thread, since FreeType objects must not be shared between
// threads. Each side opens its library on its own thread and records that
// thread; `use_library` then answers the calling thread's library.
//
//   FTLibrary::use_instance().init_video_thread();     // on the render thread
//   FT_Library* lib = FTLibrary::use_instance().use_library();
//
// A thread that is neither recorded side gets null: it has no library.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <cstdint>

#include "nuv/util/SingletonBase.h"

namespace nuv::ulix {

class FTLibrary : public util::SingletonBase<FTLibrary> {
 public:
  ~FTLibrary() override;

  // Opens the side's library (kept when already open) and records the
  // calling thread as that side.
  void init_gui_thread();
  void init_video_thread();
  void release_gui_thread();
  void release_video_thread();

  // The calling thread's library, or null for any other thread and for a
  // side whose library is not open.
  FT_Library* use_library();

  uint32_t get_gui_thread() const { return _gui_thread.load(); }
  uint32_t get_video_thread() const { return _video_thread.load(); }

 private:
  friend class util::SingletonBase<FTLibrary>;
  FTLibrary() = default;

  std::atomic<uint32_t> _gui_thread{0};
  std::atomic<uint32_t> _video_thread{0};
  FT_Library _gui_library = nullptr;
  FT_Library _video_library = nullptr;
};

}  // namespace nuv::ulix
