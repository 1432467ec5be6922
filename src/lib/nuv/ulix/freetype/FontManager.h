// The Fonts of the process, one map per thread: the GUI thread measures with
// its own Fonts and the render thread draws with its own, each keyed by name
// and size. Each map is touched only by its thread (the release operations
// run on the render thread when it stops, while the GUI thread waits).
//
//   Font* a = FontManager::use_instance().use_font("Cousine", 14);   // GUI thread
//   Font* b = FontManager::use_instance().use_font_for_thread(a);   // render thread: its own
//
// Any other thread gets Fonts without face, kept in a map of their own.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "nuv/sys/Mutex.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::ulix {

class DirectXEngine;
class Font;

class FontManager : public util::SingletonBase<FontManager> {
 public:
  struct Key {
    std::string name;
    float size;
    bool operator<(const Key& other) const {
      const int c = name.compare(other.name);
      return c != 0 ? c < 0 : size < other.size;
    }
  };

  // Does not delete the Fonts: release_all does, in the shut-down order.
  ~FontManager() override = default;

  void init_gui_thread();
  void init_video_thread();

  // The calling thread's Font of that name and size, made on first use.
  Font* use_font(const std::string& name, float size);
  // The font itself when the calling thread made it, else this thread's Font
  // of the same name and size.
  Font* use_font_for_thread(Font* font);
  // Every render-thread Font drops its glyph images of that engine.
  void release_engine(DirectXEngine* engine);
  // Deletes every Font of every map.
  void release_all();

 private:
  friend class util::SingletonBase<FontManager>;
  FontManager() = default;

  using FontMap = std::map<Key, Font*>;
  static Font* use_in(FontMap& map, const std::string& name, float size);
  static void release(FontMap& map);

  std::atomic<uint32_t> _gui_thread{0};
  std::atomic<uint32_t> _video_thread{0};
  FontMap _gui_fonts;
  FontMap _video_fonts;
  // Fonts asked for by other threads, which may come at once.
  sys::Mutex _other_mutex;
  FontMap _other_fonts;
};

}  // namespace nuv::ulix
