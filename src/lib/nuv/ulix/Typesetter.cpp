/*
 * Builds one glyph record per character of a Scripture in visual order during construction, then
 * lets each run's font substitute records through remove_glyph, which keeps the character tables
 * and runs consistent. Line ends from find_line_break or find_char_break go to add_line, which
 * stores lines of measured segments. Geometry, hit tests and drawing read only the lines already
 * added.
 */
#include "nuv/ulix/Typesetter.h"

#include <algorithm>

#include "nuv/txt/unicode/CharData.h"
#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/InlineImage.h"
#include "nuv/ulix/Scripture.h"
#include "nuv/ulix/TypescriptMeasure.h"
#include "nuv/ulix/freetype/Font.h"

namespace nuv::ulix {

using txt::unicode::CharData;
using txt::unicode::LineBreakClass;

namespace {

bool is_separator(uint32_t c) {
  const int categ = int(CharData::get_categ(int32_t(c)));
  return categ >= 80 && categ <= 95;
}

bool ends_with_mandatory_break(uint32_t c) {
  switch (CharData::get_line_break_class(int32_t(c))) {
    case LineBreakClass::UNUSED_28:  // PS
    case LineBreakClass::BK:
    case LineBreakClass::CR:
    case LineBreakClass::LF:
    case LineBreakClass::NL: return true;
    default: return false;
  }
}

}  // namespace

Typesetter::Typesetter(const Scripture* scripture) : _scripture(scripture) { build_glyphs(); }

void Typesetter::build_glyphs() {
  const Scripture& s = *_scripture;
  const int n = s.get_length();
  _visual_order.assign(n, 0);
  _visual_chars.assign(n, VisualChar());
  _glyphs.assign(n, Glyph());
  for (int d = 0; d < n;) {
    // Taking at least d + 1 keeps the loop moving when a run end does not lie past d.
    const int e = std::max(s.get_run_end(d), d + 1);
    Font* font = s.get_font_at(d);
    const bool rtl = s.get_direction_at(d) != 0;
    Run run;
    run.char_start = run.glyph_start = d;
    run.char_end = run.glyph_end = e;
    if (font != nullptr) {
      run.ascent = font->get_ascent();
      run.descent = font->get_descent();
      run.line_gap = font->get_line_gap();
    } else {
      for (int c = d; c < e; ++c) run.ascent = std::max(run.ascent, get_inline_image_height(s.get_image_at(c)));
      run.no_font = 1;
    }
    _runs.push_back(run);
    for (int i = 0; i < e - d; ++i) {
      const int v = d + i;
      // In a right-to-left run, slot d + i holds character e - 1 - i, so a run of characters 4 to
      // 7 puts character 7 in slot 4. The reversal is its own inverse, so _visual_order maps both
      // ways, as get_glyph_index_of relies on.
      const int q = rtl ? e - 1 - i : d + i;
      _visual_order[d + i] = q;
      const uint32_t cp = s.get_char(q);
      _visual_chars[v] = VisualChar{cp, v};
      Glyph& g = _glyphs[v];
      g.glyph = font ? font->get_glyph_index(cp) : 0;
      g.no_font = font ? 0 : 1;
      g.char_slot = v;
      g.char_index = q;
      g.rtl = rtl ? 1 : 0;
      g.space = is_separator(cp) ? 1 : 0;
      g.hidden = 0;
    }
    for (int v = d; v < e; ++v) {
      Glyph& g = _glyphs[v];
      // A record opens or closes a word at its run's edges or next to a separator record. In a
      // right-to-left run the two flags swap, since the visual left is the word's end in text
      // order.
      const bool opens = v == d || _glyphs[v - 1].space;
      const bool closes = v == e - 1 || _glyphs[v + 1].space;
      if (opens) (rtl ? g.word_end : g.word_start) = 1;
      if (closes) (rtl ? g.word_start : g.word_end) = 1;
    }
    d = e;
  }
  for (size_t r = 0; r < _runs.size(); ++r) {
    Font* font = s.get_font_at(_runs[r].char_start);
    if (font == nullptr) continue;
    // Runs are read afresh each time because removals in earlier runs shift later record ranges.
    // end is passed by reference so remove_glyph can shrink it.
    int end = _runs[r].glyph_end;
    font->apply_substitutions(*this, _runs[r].glyph_start, end);
  }
}

void Typesetter::remove_glyph(int i, int& end) {
  if (i < 0 || i >= int(_glyphs.size())) return;
  const bool rtl = _glyphs[i].rtl != 0;
  // The removed record's characters join the ligature that took its place:
  // the record before it left to right, the one after it right to left.
  for (VisualChar& vc : _visual_chars) {
    if (vc.glyph_index > i) {
      --vc.glyph_index;
    } else if (vc.glyph_index == i && !rtl && i > 0) {
      --vc.glyph_index;
    }
  }
  // The run holding i loses one record at its end and every later run shifts down by one. The
  // caller's end drops too, so its loop stays inside the run.
  for (Run& run : _runs) {
    if (run.glyph_start <= i && i < run.glyph_end) {
      --run.glyph_end;
    } else if (run.glyph_start > i) {
      --run.glyph_start;
      --run.glyph_end;
    }
  }
  _glyphs.erase(_glyphs.begin() + i);
  --end;
}

void Typesetter::get_glyph_range(int a, int b, int& first, int& last) const {
  // Taking the records of the first and last characters and ordering them covers reversed runs.
  // For example, characters 4 and 5 of a right-to-left run 4 to 7 sit in slots 7 and 6, giving [6,
  // 8). Requires b > a.
  const int ga = get_glyph_index_of(a);
  const int gb = get_glyph_index_of(b - 1);
  first = std::min(ga, gb);
  last = std::max(ga, gb) + 1;
}

int Typesetter::find_run(int char_index) const {
  const auto it = std::upper_bound(_runs.begin(), _runs.end(), char_index,
                                   [](int c, const Run& run) { return c < run.char_start; });
  if (it == _runs.begin()) return 0;
  return int(it - _runs.begin()) - 1;
}

Typesetter::Metrics Typesetter::measure_piece(int a, int b) {
  Metrics m;
  if (a >= b || _runs.empty()) return m;
  const Run& run = _runs[find_run(a)];
  Font* font = _scripture->get_font_at(a);
  // The range must lie in one run. With a font, its records are measured as a block. Without one,
  // each character adds its inline image's width and raises the ascent to the image height,
  // leaving descent at 0.
  if (font != nullptr) {
    int first = 0;
    int last = 0;
    get_glyph_range(a, b, first, last);
    TypescriptMeasure measure;
    font->measure_advances(measure, _glyphs, first, last);
    m.width = measure.advance;
    m.separator_width = measure.space_advance;
    m.ascent = font->get_ascent();
    m.descent = font->get_descent();
  } else {
    for (int c = a; c < b; ++c) {
      Image* image = _scripture->get_image_at(c);
      m.ascent = std::max(m.ascent, get_inline_image_height(image));
      m.width += get_inline_image_width(image);
    }
  }
  (void)run;
  return m;
}

Typesetter::Metrics Typesetter::measure_range(int a, int b) {
  Metrics total;
  float separator = 0;
  bool first = true;
  for (int p = a; p < b;) {
    const int run_end = _runs[find_run(p)].char_end;
    // Pieces are cut at run ends, and each join adds the previous piece's separator width. Pieces
    // of 30 (separators 5) and 20 (separators 4) give width 55 and separator 4.
    const int e = std::max(std::min(run_end, b), p + 1);
    const Metrics piece = measure_piece(p, e);
    total.width = first ? piece.width : total.width + separator + piece.width;
    separator = piece.separator_width;
    total.ascent = std::max(total.ascent, piece.ascent);
    total.descent = std::max(total.descent, piece.descent);
    first = false;
    p = e;
  }
  total.separator_width = separator;
  return total;
}

float Typesetter::find_break(int start, float max_width, int& break_index, float& height, bool clusters) {
  const Scripture& s = *_scripture;
  const int n = s.get_length();
  if (n == 0 || start >= n) {
    break_index = std::min(std::max(start, 0), n);
    height = 0;
    return 0;
  }
  const int limit = s.get_next_mandatory_break(start);
  int q = start;
  float laid = 0;
  float best = 0;
  float ascent = 0;
  float descent = 0;
  while (q < limit) {
    const int next = clusters ? s.get_next_cluster(q) : s.get_next_break(q);
    const Metrics m = measure_range(q, next);
    // best leaves out the trailing separators, while laid includes them for the next piece. With
    // max 100 and pieces 40 (separator 5), 50 (5) and 20, the line takes two pieces of width 95
    // and stops because 100 + 20 exceeds 100. Breaks never pass the next mandatory break.
    if (laid + m.width > max_width) break;
    best = laid + m.width;
    laid += m.width + m.separator_width;
    ascent = std::max(ascent, m.ascent);
    descent = std::max(descent, m.descent);
    q = next;
  }
  if (q > start) {
    break_index = q;
    height = ascent + descent;
    return best;
  }
  // Nothing fit, so the first piece is returned alone even when it is wider than max_width,
  // keeping the caller's loop moving.
  const int next = clusters ? s.get_next_cluster(start) : s.get_next_break(start);
  const Metrics m = measure_range(start, next);
  break_index = next;
  height = m.ascent + m.descent;
  return m.width;
}

float Typesetter::find_line_break(int start, float max_width, int& break_index, float& height) {
  return find_break(start, max_width, break_index, height, false);
}

float Typesetter::find_char_break(int start, float max_width, int& break_index, float& height) {
  return find_break(start, max_width, break_index, height, true);
}

Typesetter::Run Typesetter::layout_piece(int a, int b, const Run& run) {
  Run seg;
  seg.char_start = a;
  seg.char_end = b;
  get_glyph_range(a, b, seg.glyph_start, seg.glyph_end);
  seg.ascent = run.ascent;
  seg.descent = run.descent;
  seg.line_gap = run.line_gap;
  Font* font = _scripture->get_font_at(a);
  if (font != nullptr) {
    TypescriptMeasure m;
    font->layout_advances(m, _glyphs, seg.glyph_start, seg.glyph_end);
    // Unlike measure_piece, this width counts separators. The overhang is the ink past that width,
    // so width 50 with ink right at 52 gives 2.
    seg.width = m.advance + m.space_advance;
    seg.ink_left = m.ink_left;
    seg.ink_right_overhang = m.ink_right - seg.width;
    seg.ink_top = m.ink_top;
    seg.ink_bottom = m.ink_bottom;
  } else {
    // Without a font, records are placed side by side from the segment's start, and the ink spans
    // the run's ascent and descent.
    float pen = 0;
    for (int g = seg.glyph_start; g < seg.glyph_end; ++g) {
      Glyph& record = _glyphs[g];
      record.x = pen;
      record.advance = get_inline_image_width(_scripture->get_image_at(record.char_index));
      pen += record.advance;
    }
    seg.width = pen;
    seg.ink_top = -run.ascent;
    seg.ink_bottom = run.descent;
  }
  return seg;
}

const Typesetter::Line& Typesetter::add_line(int start, int end) {
  const Scripture& s = *_scripture;
  const int n = s.get_length();
  start = std::clamp(start, 0, n);
  end = std::clamp(end, start, n);
  Line line;
  line.char_start = start;
  line.char_end = end;
  for (int p = start; p < end;) {
    // Segments are cut at run ends. Ascent, descent and gap take the maximum and width the sum;
    // left ink comes from the first segment and right overhang from the last.
    const int e = std::max(std::min(s.get_run_end(p), end), p + 1);
    const Run seg = layout_piece(p, e, _runs[find_run(p)]);
    line.ascent = std::max(line.ascent, seg.ascent);
    line.descent = std::max(line.descent, seg.descent);
    line.line_gap = std::max(line.line_gap, seg.line_gap);
    line.width += seg.width;
    if (line.segments.empty()) line.ink_left = seg.ink_left;
    line.ink_right_overhang = seg.ink_right_overhang;
    line.ink_top = std::min(line.ink_top, seg.ink_top);
    line.ink_bottom = std::max(line.ink_bottom, seg.ink_bottom);
    line.segments.push_back(seg);
    p = e;
  }
  _lines.push_back(line);
  const size_t made = _lines.size() - 1;
  // A text ending in a mandatory break gets an empty line at n with the same metrics, so a caret
  // after the final break has a line to stand on.
  if (end == n && n > 0 && ends_with_mandatory_break(s.get_char(n - 1))) {
    Line trailing;
    trailing.ascent = line.ascent;
    trailing.descent = line.descent;
    trailing.line_gap = line.line_gap;
    trailing.trailing = 1;
    trailing.char_start = trailing.char_end = n;
    trailing.right_to_left = line.right_to_left;
    _lines.push_back(trailing);
  }
  // The reference points into _lines, so a later add_line or clear_lines can leave it dangling.
  return _lines[made];
}

float Typesetter::get_default_ascent() const {
  const Font* font = _scripture->get_default_font();
  return font ? font->get_ascent() : 0;
}

const Typesetter::Line* Typesetter::find_line(int index, float& top) const {
  top = 0;
  for (size_t k = 0; k < _lines.size(); ++k) {
    const Line& line = _lines[k];
    const bool empty = line.char_start == line.char_end;
    // An empty line, or the last line, also takes indexes at or past its start. With lines [0,
    // 10), [10, 20) and a trailing [20, 20), index 20 finds the third. top sums the heights of the
    // lines passed.
    if (line.char_start <= index && (index < line.char_end || empty || k + 1 == _lines.size())) return &line;
    top += line.get_height();
  }
  return nullptr;
}

wexa::Point Typesetter::get_char_geometry(int index, float origin_x, float origin_y, float& advance) const {
  advance = 0;
  float top = 0;
  const Line* line = find_line(index, top);
  if (line == nullptr) return wexa::Point(origin_x, origin_y + get_default_ascent());
  float x = 0;
  const int n = _scripture->get_length();
  if (index < n && index >= 0) {
    float sum = 0;
    bool found = false;
    for (const Run& seg : line->segments) {
      if (seg.char_start <= index && index < seg.char_end) {
        const Glyph& g = _glyphs[get_glyph_index_of(index)];
        x = sum + g.x;
        advance = g.advance;
        found = true;
        break;
      }
      sum += seg.width;
    }
    // An index inside the line but in no segment sits after all its segments.
    if (!found) x = sum;
  } else if (!line->segments.empty()) {
    for (size_t k = 0; k + 1 < line->segments.size(); ++k) x += line->segments[k].width;
    const Run& last = line->segments.back();
    if (last.glyph_end > last.glyph_start) {
      const Glyph& g = _glyphs[last.glyph_end - 1];
      x += g.x + g.advance;
    }
  }
  return wexa::Point(origin_x + x, origin_y + top + line->top_space + line->ascent);
}

wexa::Point Typesetter::get_caret_position(int index, float origin_x, float origin_y) const {
  float advance = 0;
  return get_char_geometry(index, origin_x, origin_y, advance);
}

int Typesetter::find_char_at_position(float x, float y) const {
  if (_lines.empty()) return 0;
  float top = 0;
  size_t k = 0;
  // A line is chosen once y is at or above its bottom, measured from its baseline. The last line
  // takes everything below.
  for (; k + 1 < _lines.size(); ++k) {
    const Line& line = _lines[k];
    const float rel = y - (top + line.top_space + line.ascent);
    if (line.descent + line.line_gap + line.bottom_space >= rel) break;
    top += line.get_height();
  }
  const Line& line = _lines[k];
  const bool last = k + 1 == _lines.size();
  const int lowest = line.char_start;
  // A line other than the last stops at char_end - 1, so a click past its end lands before its
  // final character. For example, line [0, 10) gives at most 9.
  const int highest = std::max(lowest, last ? line.char_end : line.char_end - 1);
  int answer = highest;
  if (x <= 0) {
    answer = lowest;
  } else {
    float rest = x;
    for (const Run& seg : line.segments) {
      if (rest < seg.width) {
        for (int g = seg.glyph_start; g < seg.glyph_end; ++g) {
          const Glyph& record = _glyphs[g];
          if (rest < record.advance) {
            if (record.hidden) {
              answer = 0;
            } else {
              const bool left_half = rest < record.advance / 2;
              // The left half of a left-to-right record gives its character and the right half the
              // one after; right to left swaps them. A hidden record gives 0, which the clamp
              // raises to the line's start.
              answer = left_half != (record.rtl != 0) ? record.char_index : record.char_index + 1;
            }
            break;
          }
          rest -= record.advance;
        }
        break;
      }
      rest -= seg.width;
    }
  }
  return std::clamp(answer, lowest, highest);
}

void Typesetter::draw_line(GraphicContextInterface& gc, const wexa::Point& origin, const Line& line) {
  wexa::Point at = origin;
  for (const Run& seg : line.segments) {
    draw_segment(gc, at, seg);
    at.x += seg.width;
  }
}

void Typesetter::draw_segment(GraphicContextInterface& gc, const wexa::Point& origin, const Run& segment) {
  // Shadow copies sit one pixel above and below the glyph, and outline copies one pixel in each of
  // four directions. Both are drawn in the back colour before the glyph, so the glyph stays on
  // top.
  static const wexa::Point shadow[] = {{0, -1}, {0, 1}};
  static const wexa::Point outline[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  const Scripture& s = *_scripture;
  Font* font_of_cache = nullptr;
  Font::Glyphs* glyphs = nullptr;
  const int last = std::min(segment.glyph_end, int(_glyphs.size()));
  for (int g = std::max(segment.glyph_start, 0); g < last; ++g) {
    const Glyph& record = _glyphs[g];
    const int c = record.char_index;
    Font* font = s.get_font_at(c);
    if (font == nullptr) {
      if (const Image* image = s.get_image_at(c)) {
        gc.draw_image_point(*image, wexa::Point(origin.x + record.x, origin.y + record.y));
      }
      continue;
    }
    // The font's glyph cache is fetched again only when the font differs from the previous
    // record's.
    if (font != font_of_cache) {
      font_of_cache = font;
      glyphs = &font->use_glyphs(gc);
    }
    wexa::Point offset;
    const Image* image = glyphs->use_glyph(record.glyph, offset);
    if (image == nullptr || image->is_empty()) continue;
    const wexa::Point at(origin.x + record.x + offset.x, origin.y + record.y + offset.y);
    const int style = s.get_style_at(c);
    if (style == Scripture::Style_SHADOW || style == Scripture::Style_OUTLINE) {
      const Color back = s.get_back_color_at(c);
      const wexa::Point* steps = style == Scripture::Style_SHADOW ? shadow : outline;
      const int count = style == Scripture::Style_SHADOW ? 2 : 4;
      for (int k = 0; k < count; ++k) gc.draw_image_point_color(*image, wexa::Point(at.x + steps[k].x, at.y + steps[k].y), back);
    }
    gc.draw_image_point_color(*image, at, s.get_color_at(c));
  }
}

void Typesetter::draw_caret(GraphicContextInterface& gc, int index, float origin_x, float origin_y,
                            const Color& color) {
  gc.save();
  gc.set_fill_color(color);
  float top = 0;
  const Line* line = find_line(index, top);
  if (line == nullptr) {
    const Font* font = _scripture->get_default_font();
    const float height = font ? font->get_ascent() + font->get_descent() : 0;
    gc.fill_rect(wexa::Rect(origin_x, origin_y, 1, height));
  } else {
    const wexa::Point p = get_caret_position(index, origin_x, origin_y);
    // The bar starts below the line's top space and spans its ascent and descent; x comes from the
    // caret position.
    gc.fill_rect(wexa::Rect(p.x, origin_y + top + line->top_space, 1, line->ascent + line->descent));
  }
  gc.restore();
}

}  // namespace nuv::ulix
