// Text on the software Direct3D 9 device: a glyph-cache hit (goal 50 ns), a
// 100-character label laid out and drawn with its glyphs cached (0.5 ms), a
// 2,000-character paragraph laid out into an area (2 ms), and the 500 × 350
// installer page with its text really drawn, presented (4 ms). Reading a
// crafted 1 MB 'GSUB' table whose offsets name the same lookups and
// subtables over and over (well under a second; the label counts the
// subtable entries kept).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "installer_page.h"
#include "nuv/ulix/AreaString.h"
#include "nuv/ulix/LabelString.h"
#include "nuv/ulix/freetype/FTLibrary.h"
#include "nuv/ulix/freetype/Font.h"
#include "nuv/ulix/freetype/FontManager.h"
#include "nuv/ulix/freetype/FontTableGlyphSubstitution.h"

namespace {

using namespace nuv::ulix;
using nuv::wexa::Point;
using nuv::wexa::Rect;
using nuv::wexa::Size;

using benchsupport::kPageHeight;
using benchsupport::kPageWidth;

const Color kInk(1.f, 0.1f, 0.1f, 0.1f);

std::string words(size_t length) {
  const std::string piece = "The installer writes the plug-in, its presets and the release notes. ";
  std::string text;
  while (text.size() < length) text += piece;
  text.resize(length);
  return text;
}

// The GUI side of the fonts on this thread, made ready before the window.
struct FontThreads {
  FontThreads() {
    FTLibrary::use_instance().init_gui_thread();
    FontManager::use_instance().init_gui_thread();
  }
};

// A window, its engine and context, and the GUI side of the fonts on this
// thread; the fonts go before the context.
class Stage : FontThreads, public benchsupport::PageSurface {
 public:
  Stage() : PageSurface(u"FontsBench") {
    body = FontManager::use_instance().use_font("DejaVuSans", 12);
    title = FontManager::use_instance().use_font("Cousine", 16);
  }
  ~Stage() { FontManager::use_instance().release_all(); }

  Font* body = nullptr;
  Font* title = nullptr;
};

void BM_UseGlyphHit(benchmark::State& state) {
  Stage stage;
  Font::Glyphs& glyphs = stage.body->use_glyphs(*stage.gc);
  const unsigned g = stage.body->get_glyph_index('g');
  Point offset;
  glyphs.use_glyph(g, offset);
  for (auto _ : state) {
    benchmark::DoNotOptimize(glyphs.use_glyph(g, offset));
    benchmark::DoNotOptimize(offset);
  }
}
BENCHMARK(BM_UseGlyphHit);

void BM_Label100LayoutAndDraw(benchmark::State& state) {
  Stage stage;
  const std::string text = words(100);
  {
    LabelString warm(stage.body, text, kInk);
    if (stage.engine->begin()) {
      warm.draw(*stage.gc);
      stage.engine->end();
    }
  }
  for (auto _ : state) {
    LabelString label(stage.body, text, kInk);
    benchmark::DoNotOptimize(label.get_bounding_box());
    if (stage.engine->begin()) {
      stage.gc->init_clip(Rect(0, 0, kPageWidth, kPageHeight));
      stage.gc->save();
      stage.gc->translate(10, 20);
      label.draw(*stage.gc);
      stage.gc->restore();
      stage.engine->end();
    }
  }
}
BENCHMARK(BM_Label100LayoutAndDraw)->Unit(benchmark::kMicrosecond);

void BM_Area2000Layout(benchmark::State& state) {
  Stage stage;
  AreaString area;
  area.use_scripture().push_font(stage.body);
  area.use_scripture().insert_utf8(0, words(2000));
  area.set_size(Size(300, 100000));
  for (auto _ : state) {
    area.update_scripture();
    benchmark::DoNotOptimize(area.get_height());
  }
}
BENCHMARK(BM_Area2000Layout)->Unit(benchmark::kMicrosecond);

// The drawing engine's page with real text in place of its stand-in quads:
// a title, six button captions and a paragraph of about 300 characters.
class Page {
 public:
  explicit Page(Stage& stage) : _stage(stage), _pictures(*stage.gc) {
    _title = std::make_unique<LabelString>(stage.title, std::string("Velbrin setup"), kInk);
    for (const char* caption : {"Back", "Next", "Cancel", "Browse", "Help", "Finish"})
      _captions.push_back(std::make_unique<LabelString>(stage.body, std::string(caption), kInk));
    _area.use_scripture().push_font(stage.body);
    _area.use_scripture().set_color(kInk);
    _area.use_scripture().insert_utf8(0, words(300));
    _area.update_scripture();
    _area.set_size(Size(420, 180));
  }

  void draw(bool present) {
    DirectXEngine& engine = *_stage.engine;
    if (!engine.begin()) return;
    DirectXContext& gc = *_stage.gc;
    _pictures.draw_background(gc);
    gc.save();
    gc.translate(30, 30);
    _title->draw(gc);
    gc.restore();
    gc.save();
    gc.translate(40, 50);
    _area.draw(gc);
    gc.restore();
    for (int i = 0; i < benchsupport::PagePictures::kNbrButtons; ++i) {
      gc.save();
      _pictures.draw_button(gc, i);
      gc.translate(10, 20);
      _captions[i]->draw(gc);
      gc.restore();
    }
    gc.save();
    _pictures.draw_bar(gc);
    gc.restore();
    engine.end();
    if (present) engine.present();
  }

 private:
  Stage& _stage;
  benchsupport::PagePictures _pictures;
  std::unique_ptr<LabelString> _title;
  std::vector<std::unique_ptr<LabelString>> _captions;
  AreaString _area;
};

void BM_InstallerPageWithText(benchmark::State& state) {
  Stage stage;
  {
    Page page(stage);
    page.draw(true);  // warm-up: glyph images and vertex arrays
    for (auto _ : state) page.draw(true);
  }
}
BENCHMARK(BM_InstallerPageWithText)->Unit(benchmark::kMillisecond);

// 16,000 lookups at one lookup table of 16,000 subtable offsets, all at one
// single substitution, padded to 1 MB: the padding is what a reader's byte
// budget grows with, the offsets what it spends it on (256 million entries
// if each were followed).
std::vector<uint8_t> crafted_gsub() {
  std::vector<uint8_t> b;
  auto u16 = [&b](unsigned v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
  };
  const unsigned lookups = 16000, offsets = 16000;
  u16(1), u16(0), u16(10), u16(12), u16(14);
  u16(0);  // no scripts
  u16(0);  // no features
  u16(lookups);
  const unsigned table_at = 2 + 2 * lookups;  // from the LookupList
  for (unsigned i = 0; i < lookups; ++i) u16(table_at);
  const unsigned single_at = 6 + 2 * offsets + 2;  // from the lookup table
  u16(1), u16(0), u16(offsets);
  for (unsigned i = 0; i < offsets; ++i) u16(single_at);
  u16(0);
  u16(1), u16(6), u16(1);  // delta 1 over the coverage behind it
  u16(1), u16(1), u16(5);
  b.resize(1u << 20);
  return b;
}

void BM_ReadCraftedGsub(benchmark::State& state) {
  const std::vector<uint8_t> table = crafted_gsub();
  size_t entries = 0;
  for (auto _ : state) {
    FontTableGlyphSubstitution gsub(table.data(), table.size());
    entries = 0;
    for (const auto& lookup : gsub.get_lookups()) entries += lookup->subtables.size();
    benchmark::DoNotOptimize(entries);
  }
  // A label, not counters: every run of a program must carry the same
  // counters in the CSV report.
  state.SetLabel(std::to_string(table.size()) + " bytes, " + std::to_string(entries) + " entries");
}
BENCHMARK(BM_ReadCraftedGsub)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
