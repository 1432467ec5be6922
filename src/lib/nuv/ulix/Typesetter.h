// Layout of one Scripture: runs of one font and one direction, one glyph
// record per character in visual order (right-to-left runs reversed), the
// fonts' substitutions, measuring of pieces, line breaking for a width,
// lines of measured segments, and caret, selection and hit-test geometry.
//
//   Typesetter ts(&scripture);            // the Scripture must outlive it, unchanged
//   int end; float height;
//   ts.find_line_break(0, 100.0f, end, height);
//   const Typesetter::Line& line = ts.add_line(0, end);
//   wexa::Point caret = ts.get_caret_position(3, 0, 0);
//
// Segment record positions are relative to the segment's start; a line's
// segments follow each other from x = 0 and lines stack downwards. Used by
// one thread at a time, with that thread's Fonts.
#pragma once

#include <cstdint>
#include <vector>

#include "nuv/ulix/Glyph.h"
#include "nuv/wexa/Point.h"

namespace nuv::ulix {

class Color;
class Font;
class GraphicContextInterface;
class Scripture;

class Typesetter {
 public:
  // Serves as a run (in text order) and as a segment of a line.
  struct Run {
    int char_start = 0;
    int char_end = 0;
    int glyph_start = 0;
    int glyph_end = 0;
    float ascent = 0;
    float descent = 0;
    float line_gap = 0;
    float width = 0;
    uint8_t no_font = 0;
    float ink_left = 0;
    float ink_right_overhang = 0;
    float ink_top = 0;
    float ink_bottom = 0;
  };

  struct Line {
    std::vector<Run> segments;
    float top_space = 0;
    float ascent = 0;
    float descent = 0;
    float line_gap = 0;
    float bottom_space = 0;
    float width = 0;
    float ink_left = 0;
    float ink_right_overhang = 0;
    float ink_top = 0;
    float ink_bottom = 0;
    uint8_t trailing = 0;
    int char_start = 0;
    int char_end = 0;
    uint8_t right_to_left = 0;

    float get_height() const { return top_space + ascent + descent + line_gap + bottom_space; }
  };

  struct VisualChar {
    uint32_t code_point = 0;
    int glyph_index = 0;
  };

  // What a piece or range of text measures.
  struct Metrics {
    float width = 0;
    float separator_width = 0;
    float ascent = 0;
    float descent = 0;
  };

  explicit Typesetter(const Scripture* scripture);
  virtual ~Typesetter() = default;
  Typesetter(const Typesetter&) = delete;
  Typesetter& operator=(const Typesetter&) = delete;

  const Scripture* get_scripture() const { return _scripture; }

  // Characters [a, b) of one run.
  Metrics measure_piece(int a, int b);
  // Characters [a, b); the width leaves out the last piece's separators.
  Metrics measure_range(int a, int b);
  // The end of the line that starts at `start` and fits `max_width`, the
  // line's height (ascent + descent) and its width without trailing
  // separators. A first piece wider than the maximum stands alone.
  float find_line_break(int start, float max_width, int& break_index, float& height);
  // As find_line_break, breaking between grapheme clusters.
  float find_char_break(int start, float max_width, int& break_index, float& height);
  // Lays out characters [start, end) as a new line; a text that ends with a
  // mandatory break also gets an empty trailing line after it.
  const Line& add_line(int start, int end);
  void clear_lines() { _lines.clear(); }
  const std::vector<Line>& get_lines() const { return _lines; }
  std::vector<Line>::const_iterator lines_begin() const { return _lines.begin(); }
  std::vector<Line>::const_iterator lines_end() const { return _lines.end(); }

  // Draws the line with its left end on the baseline at `origin`.
  void draw_line(GraphicContextInterface& gc, const wexa::Point& origin, const Line& line);
  void draw_segment(GraphicContextInterface& gc, const wexa::Point& origin, const Run& segment);
  // A one-pixel bar over the height of the index's line.
  void draw_caret(GraphicContextInterface& gc, int index, float origin_x, float origin_y, const Color& color);

  // A point on the baseline of the index's line, from the origin of the
  // stacked lines.
  wexa::Point get_caret_position(int index, float origin_x, float origin_y) const;
  wexa::Point get_char_geometry(int index, float origin_x, float origin_y, float& advance) const;
  int find_char_at_position(float x, float y) const;
  // The line holding the index and the top of that line relative to the
  // origin; null without lines.
  const Line* find_line(int index, float& top) const;

  // For the substitutions.
  Glyph& get_glyph(int i) { return _glyphs[i]; }
  const std::vector<Glyph>& get_glyphs() const { return _glyphs; }
  void remove_glyph(int i, int& end);

  const std::vector<Run>& get_runs() const { return _runs; }
  // The record range [first, last) of characters [a, b).
  void get_glyph_range(int a, int b, int& first, int& last) const;
  int find_run(int char_index) const;
  int get_visual_position(int char_index) const { return _visual_order[char_index]; }
  int get_glyph_index_of(int char_index) const { return _visual_chars[_visual_order[char_index]].glyph_index; }

 private:
  void build_glyphs();
  float find_break(int start, float max_width, int& break_index, float& height, bool clusters);
  Run layout_piece(int a, int b, const Run& run);
  float get_default_ascent() const;

  const Scripture* _scripture;
  std::vector<int> _visual_order;
  std::vector<VisualChar> _visual_chars;
  std::vector<Run> _runs;
  std::vector<Glyph> _glyphs;
  std::vector<Line> _lines;
};

}  // namespace nuv::ulix
