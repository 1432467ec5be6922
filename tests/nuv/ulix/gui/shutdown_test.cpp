// The render thread's shut-down order, seen from FreeType: the test
// executable's own FT_Done_Face and FT_Done_FreeType (which every caller in
// it reaches first) record each call with its thread and what is still
// alive, then pass it on to the library.
#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "nuv/sys/ThreadMgr.h"
#include "nuv/ulix/ImageManager.h"
#include "nuv/ulix/freetype/FTLibrary.h"
#include "nuv/ulix/freetype/Font.h"
#include "nuv/ulix/freetype/FontManager.h"
#include "view_fixture.h"

namespace {

std::mutex g_mutex;
bool g_recording = false;
std::vector<std::string> g_calls;
uint32_t g_gui_thread = 0;

void record(const char* what) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_recording) return;
  const bool gui = nuv::sys::ThreadMgr::get_current_thread_id() == g_gui_thread;
  std::string text = std::string(what) + (gui ? " (GUI thread)" : " (render thread)");
  if (!gui) text += nuv::ulix::FTLibrary::use_instance().use_library() ? ", its library open" : ", its library closed";
  g_calls.push_back(text);
}

template <class F>
F next_definition(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" FT_Error FT_Done_Face(FT_Face face) {
  static const auto real = next_definition<FT_Error (*)(FT_Face)>("FT_Done_Face");
  record("face released");
  return real(face);
}

extern "C" FT_Error FT_Done_FreeType(FT_Library library) {
  static const auto real = next_definition<FT_Error (*)(FT_Library)>("FT_Done_FreeType");
  record("library closed");
  return real(library);
}

namespace view_test {
namespace {

TEST_F(ViewTest, StopReleasesFontsThenTheRenderLibraryThenTheGuiLibrary) {
  auto& fonts = ulix::FontManager::use_instance();
  ulix::Font* gui_font = fonts.use_font("Cousine", 14);
  ASSERT_NE(gui_font, nullptr);
  ASSERT_NE(gui_font->get_glyph_index('A'), 0u);
  // The render thread makes its own font of that name and the glyph image of
  // 'A' for the view's engine while it draws.
  std::atomic<int> glyphs{0};
  Drawer drawer;
  drawer._draw = [&](ulix::GraphicContextInterface& gc) {
    ulix::Font* font = ulix::FontManager::use_instance().use_font_for_thread(gui_font);
    wexa::Point offset;
    if (font && font != gui_font && font->use_glyphs(gc).use_glyph(font->get_glyph_index('A'), offset)) ++glyphs;
  };
  ulix::View& view = open(64, 48);
  view.set_drawer(drawer);
  InvalidateRect(child(), nullptr, FALSE);
  pump();
  frame();
  ASSERT_GT(glyphs.load(), 0);
  // The view leaves first: its engine's glyph images go with it (ASan
  // watches that they go before the engine).
  views.clear();

  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_gui_thread = nuv::sys::ThreadMgr::get_current_thread_id();
    g_recording = true;
  }
  video.stop();
  std::vector<std::string> calls;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_recording = false;
    calls = g_calls;
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"face released (render thread), its library open",
                                             "face released (render thread), its library open",
                                             "library closed (render thread), its library open",
                                             "library closed (GUI thread)"}));
  EXPECT_EQ(ulix::ImageManager::use_instance().size(), 0u);
  EXPECT_EQ(ulix::FTLibrary::use_instance().use_library(), nullptr);
}

}  // namespace
}  // namespace view_test
