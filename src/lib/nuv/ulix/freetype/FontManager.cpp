/*
 * Hands each thread Fonts from its own map. The GUI and render threads are recognised by the ids
 * that the two init calls record, and they use their maps without a lock. Every other thread
 * shares a third map under a mutex. A Font is made on the first request for its name and size and
 * is deleted only by release_all.
 */
#include "nuv/ulix/freetype/FontManager.h"

#include <windows.h>

#include "nuv/sys/CritSec.h"
#include "nuv/ulix/freetype/Font.h"

namespace nuv::ulix {

void FontManager::init_gui_thread() { _gui_thread.store(GetCurrentThreadId()); }

void FontManager::init_video_thread() { _video_thread.store(GetCurrentThreadId()); }

// The Key orders by name and then by the exact float size, so sizes 14 and 14.5 give two separate
// Fonts.
Font* FontManager::use_in(FontMap& map, const std::string& name, float size) {
  const Key key{name, size};
  const auto it = map.find(key);
  if (it != map.end()) return it->second;
  Font* font = new Font(name, size);
  map.emplace(key, font);
  return font;
}

Font* FontManager::use_font(const std::string& name, float size) {
  const uint32_t self = GetCurrentThreadId();
  if (self == _gui_thread.load()) return use_in(_gui_fonts, name, size);
  if (self == _video_thread.load()) return use_in(_video_fonts, name, size);
  sys::CritSec lock(_other_mutex);
  return use_in(_other_fonts, name, size);
}

Font* FontManager::use_font_for_thread(Font* font) {
  // A null font comes back as null. A font made on another thread is swapped for the calling
  // thread's Font of the same name and size.
  if (font == nullptr || font->get_thread_id() == GetCurrentThreadId()) return font;
  return use_font(font->get_name(), font->get_size());
}

void FontManager::release_engine(DirectXEngine* engine) {
  for (auto& entry : _video_fonts) entry.second->release_glyphs(engine);
}

void FontManager::release(FontMap& map) {
  for (auto& entry : map) delete entry.second;
  map.clear();
}

// The GUI and render maps are cleared without the lock; only the map shared by other threads is
// guarded.
void FontManager::release_all() {
  release(_gui_fonts);
  release(_video_fonts);
  sys::CritSec lock(_other_mutex);
  release(_other_fonts);
}

}  // namespace nuv::ulix
