// Styled Unicode text: code points, each with its own Font, style, colour,
// back colour and optional inline image, and the results of text analysis
// (direction and line-break mark after each character).
//
// The six per-character arrays stay aligned through every edit; the two
// analysis arrays follow at end_edit, which every editor calls after its
// changes and before any layout:
//
//   Scripture s;
//   s.begin_edit();
//   s.push_font(FontManager::use_instance().use_font("Cousine", 14));
//   s.insert_utf8(0, "Hello world");
//   s.end_edit();
//   int line_end = s.get_next_mandatory_break(0);
//
// A Scripture is a value used by one thread at a time; its Fonts belong to
// the thread that chose them until rebind_fonts runs on another thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "nuv/ulix/Color.h"

namespace nuv::ulix {

class Font;
class Image;

class Scripture {
 public:
  enum Style { Style_PLAIN = 0, Style_SHADOW = 1, Style_OUTLINE = 2 };
  enum Break { Break_ALLOWED = 0, Break_PROHIBITED = 1, Break_MANDATORY = 2 };

  Scripture();
  Scripture(const Scripture&) = default;
  Scripture& operator=(const Scripture&) = default;
  virtual ~Scripture() = default;

  void begin_edit() {}
  // Recomputes the break marks and the directions.
  void end_edit();

  int get_length() const { return static_cast<int>(_chars.size()); }
  uint32_t get_char(int i) const { return _chars[i]; }
  const std::vector<uint32_t>& get_chars() const { return _chars; }

  Font* get_font_at(int i) const;
  int get_style_at(int i) const;
  Color get_color_at(int i) const;
  Color get_back_color_at(int i) const;
  Image* get_image_at(int i) const;
  int get_direction_at(int i) const { return _directions[i]; }
  int get_break_at(int i) const { return _breaks[i]; }

  void set_style(int style) { _style = style; }
  int get_style() const { return _style; }
  void set_color(const Color& color) { _color = color; }
  const Color& get_color() const { return _color; }
  void set_back_color(const Color& color) { _back_color = color; }
  const Color& get_back_color() const { return _back_color; }

  void push_font(Font* font) { _font_list.push_back(font); }
  void clear_fonts() { _font_list.clear(); }
  // The first Font of the list, or the calling thread's "ArialUnicodeMS" at 12.
  Font* get_default_font() const;

  void insert(int index, const std::u32string& text);
  void insert_char(int index, uint32_t code_point);
  // Decodes up to the end or the first sequence that does not decode.
  void insert_utf8(int index, const std::string& text);
  void insert_paragraph_separator(int index) { insert_char(index, 0x2029); }
  void insert_image(int index, Image* image);
  // Set characters [first, end) of one array, within the text's length, so
  // that the arrays stay aligned.
  void set_fonts(int first, int end, Font* font);
  void set_styles(int first, int end, int style);
  void set_colors(int first, int end, const Color& color);
  void set_back_colors(int first, int end, const Color& color);
  void erase(int first, int last);
  void erase_from(int i);
  void clear() { erase(0, get_length()); }

  std::string to_utf8() const;
  bool operator==(const Scripture& other) const;
  bool operator!=(const Scripture& other) const { return !(*this == other); }

  // Each character's Font replaced by the calling thread's Font of the same
  // name and size.
  void rebind_fonts();

  // One line per character on the standard output: index, character,
  // "_" at the end of a cluster, break mark ("-", "|", "!"), direction.
  void print_debug() const;

  // Appends the whole value to `out` in native byte order. Fonts and images
  // travel as their addresses, so the bytes mean something only inside the
  // process that wrote them.
  void write(std::vector<uint8_t>& out) const;
  // Reads what write made from the first `size` bytes of `data`, then rebinds
  // the fonts to the calling thread. False, with the Scripture as it was,
  // when the bytes are cut short, run on past the end of the value's layout
  // or hold arrays of different lengths or marks out of range.
  bool read(const uint8_t* data, size_t size);

  // Navigation over the analysis.
  int get_next_break(int i) const;
  int get_next_mandatory_break(int i) const;
  int get_next_cluster(int i) const;
  int get_prev_cluster(int i) const;
  int get_direction_run_end(int i) const;
  int get_font_run_end(int i) const;
  int get_run_end(int i) const;

 private:
  void compute_breaks();
  void compute_directions();
  Font* choose_font(uint32_t code_point) const;
  bool is_valid(int i) const { return i >= 0 && i < get_length(); }

  std::vector<uint32_t> _chars;
  std::vector<Font*> _fonts;
  std::vector<uint8_t> _styles;
  std::vector<Color> _colors;
  std::vector<Color> _back_colors;
  std::vector<Image*> _images;
  std::vector<uint8_t> _directions;
  std::vector<int> _breaks;
  std::vector<Font*> _font_list;
  int _style = 0;
  Color _color;
  Color _back_color;
};

}  // namespace nuv::ulix
