/*
 * Edits, queries and serialises a Scripture's six per-character arrays. Every insert, erase and
 * set keeps them the same length by touching all six at one clamped index or range. Inserts pick a
 * font for each code point from the pushed font list and take the current style and colours. write
 * lays out every array as a 32-bit count followed by raw bytes. read walks the same layout through
 * a bounds-checked cursor into a copy, checks lengths and marks, and only then replaces this value
 * and rebinds its fonts to the calling thread.
 */
#include "nuv/ulix/Scripture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "nuv/txt/utf8/Codec8.h"
#include "nuv/ulix/freetype/Font.h"
#include "nuv/ulix/freetype/FontManager.h"

namespace nuv::ulix {

namespace {

// Returned by the colour getters for indices outside the text; it holds the same values as
// Scripture's default _color.
const Color OPAQUE_BLACK(1.0f, 0.0f, 0.0f, 0.0f);

// The colour as four floats: alpha, red, green, blue.
constexpr size_t COLOR_BYTES = 4 * sizeof(float);

void put_bytes(std::vector<uint8_t>& out, const void* bytes, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), p, p + n);
}

// Counts travel as 32-bit native values, and take_count reads the same width back.
void put_count(std::vector<uint8_t>& out, size_t count) {
  const uint32_t n = static_cast<uint32_t>(count);
  put_bytes(out, &n, sizeof n);
}

void put_color(std::vector<uint8_t>& out, const Color& c) {
  const float v[4] = {c.get_a(), c.get_r(), c.get_g(), c.get_b()};
  put_bytes(out, v, sizeof v);
}

// Copies the elements as raw bytes; colours go through write_colors instead, which writes each
// one's four components explicitly.
template <typename T>
void write_vector(std::vector<uint8_t>& out, const std::vector<T>& v) {
  put_count(out, v.size());
  if (!v.empty()) put_bytes(out, v.data(), v.size() * sizeof(T));
}

void write_colors(std::vector<uint8_t>& out, const std::vector<Color>& v) {
  put_count(out, v.size());
  for (const Color& c : v) put_color(out, c);
}

// Every read checks the bytes left first; after one failed read the cursor
// stays failed, so a caller checks once at the end.
class ByteCursor {
 public:
  // A null data pointer counts as zero bytes, so every take on it fails.
  ByteCursor(const uint8_t* data, size_t size) : _data(data), _size(data ? size : 0) {}

  bool ok() const { return _ok; }
  bool at_end() const { return _offset == _size; }

  // The subtraction cannot wrap because _offset never passes _size. A zero-byte take succeeds
  // without touching memory. A short take marks the cursor failed for good.
  bool take(void* to, size_t n) {
    if (!_ok || n > _size - _offset) return _ok = false;
    if (n) std::memcpy(to, _data + _offset, n);
    _offset += n;
    return true;
  }

  // A count whose elements of `element_size` bytes fit in what is left.
  bool take_count(size_t element_size, size_t& count) {
    uint32_t n = 0;
    if (!take(&n, sizeof n)) return false;
    // Dividing the bytes left, rather than multiplying the count, cannot overflow and refuses a
    // count the input cannot hold before anything is allocated: with 20 bytes left and 16-byte
    // colours, a count of 2 fails.
    if (n > (_size - _offset) / element_size) return _ok = false;
    count = n;
    return true;
  }

  bool take_color(Color& c) {
    float v[4];
    if (!take(v, sizeof v)) return false;
    // The components are taken in the order put_color wrote them.
    c = Color(v[0], v[1], v[2], v[3]);
    return true;
  }

 private:
  const uint8_t* _data;
  size_t _size;
  size_t _offset = 0;
  bool _ok = true;
};

template <typename T>
bool read_vector(ByteCursor& in, std::vector<T>& v) {
  size_t count = 0;
  if (!in.take_count(sizeof(T), count)) return false;
  // take_count has bounded the resize, so the take below has exactly count * sizeof(T) bytes to
  // copy.
  v.resize(count);
  return in.take(v.data(), count * sizeof(T));
}

bool read_colors(ByteCursor& in, std::vector<Color>& v) {
  size_t count = 0;
  if (!in.take_count(COLOR_BYTES, count)) return false;
  v.assign(count, Color());
  for (Color& c : v)
    if (!in.take_color(c)) return false;
  return true;
}

template <typename T>
bool all_below(const std::vector<T>& v, int limit) {
  return std::all_of(v.begin(), v.end(), [limit](T x) {
    // Widening to long long makes signed and unsigned element types compare against the range
    // alike; a break mark of -1 fails.
    const long long value = x;
    return value >= 0 && value < limit;
  });
}

}  // namespace

Scripture::Scripture() : _color(1.0f, 0.0f, 0.0f, 0.0f), _back_color(0.0f, 0.0f, 0.0f, 0.0f) {}

// Breaks first, then directions; both rebuild their arrays to the current length.
void Scripture::end_edit() {
  compute_breaks();
  compute_directions();
}

Font* Scripture::get_font_at(int i) const { return is_valid(i) ? _fonts[i] : nullptr; }

int Scripture::get_style_at(int i) const { return is_valid(i) ? _styles[i] : 0; }

Color Scripture::get_color_at(int i) const { return is_valid(i) ? _colors[i] : OPAQUE_BLACK; }

Color Scripture::get_back_color_at(int i) const {
  return i >= 0 && i < int(_back_colors.size()) ? _back_colors[i] : OPAQUE_BLACK;
}

Image* Scripture::get_image_at(int i) const { return is_valid(i) ? _images[i] : nullptr; }

// A null pushed first is returned as it stands.
Font* Scripture::get_default_font() const {
  if (!_font_list.empty()) return _font_list.front();
  return FontManager::use_instance().use_font("ArialUnicodeMS", 12);
}

// Takes the first non-null font, in push order, whose glyph index for the code point is not 0;
// otherwise it takes the default font.
Font* Scripture::choose_font(uint32_t code_point) const {
  for (Font* font : _font_list) {
    if (font != nullptr && font->get_glyph_index(code_point) != 0) return font;
  }
  return get_default_font();
}

void Scripture::insert(int index, const std::u32string& text) {
  // An index of -3 lands at 0; 99 on a five-character text lands at 5 and appends.
  index = std::clamp(index, 0, get_length());
  const size_t n = text.size();
  // Fonts are chosen before any array grows, so the six arrays change together below.
  std::vector<Font*> fonts;
  fonts.reserve(n);
  for (char32_t c : text) fonts.push_back(choose_font(c));
  _chars.insert(_chars.begin() + index, text.begin(), text.end());
  _fonts.insert(_fonts.begin() + index, fonts.begin(), fonts.end());
  _images.insert(_images.begin() + index, n, nullptr);
  // New characters take the current style and colours, not those of their neighbours. Breaks and
  // directions lag behind until end_edit.
  _styles.insert(_styles.begin() + index, n, static_cast<uint8_t>(_style));
  _colors.insert(_colors.begin() + index, n, _color);
  _back_colors.insert(_back_colors.begin() + index, n, _back_color);
}

void Scripture::insert_char(int index, uint32_t code_point) { insert(index, std::u32string(1, char32_t(code_point))); }

void Scripture::insert_utf8(int index, const std::string& text) {
  std::u32string decoded;
  size_t pos = 0;
  const char* bytes = text.c_str();
  // Stops at an embedded NUL byte as well as at the string's end.
  while (pos < text.size() && bytes[pos] != '\0') {
    int c = 0;
    int len = 0;
    // A failed decode or a length below 1 ends the loop, so no step can stall; what decoded before
    // it is still inserted.
    if (txt::utf8::Codec8::decode_char(c, bytes + pos, len) != 0 || len < 1) break;
    decoded.push_back(char32_t(c));
    pos += size_t(len);
  }
  insert(index, decoded);
}

void Scripture::insert_image(int index, Image* image) {
  // Kept aligned with the other per-character arrays like any insertion.
  index = std::clamp(index, 0, get_length());
  // The object replacement character stands in the text for the image, which has no font.
  _chars.insert(_chars.begin() + index, 0xFFFC);
  _fonts.insert(_fonts.begin() + index, nullptr);
  _images.insert(_images.begin() + index, image);
  _styles.insert(_styles.begin() + index, static_cast<uint8_t>(_style));
  _colors.insert(_colors.begin() + index, _color);
  _back_colors.insert(_back_colors.begin() + index, _back_color);
}

namespace {

template <class T, class V>
void set_range(std::vector<T>& values, int first, int end, const V& value) {
  // Clamped to the array: [3, 10) on a five-character text sets 3 and 4, and a range with first >=
  // end sets nothing.
  first = std::max(first, 0);
  end = std::min(end, int(values.size()));
  for (int i = first; i < end; ++i) values[i] = value;
}

}  // namespace

void Scripture::set_fonts(int first, int end, Font* font) { set_range(_fonts, first, end, font); }

void Scripture::set_styles(int first, int end, int style) {
  set_range(_styles, first, end, static_cast<uint8_t>(style));
}

void Scripture::set_colors(int first, int end, const Color& color) { set_range(_colors, first, end, color); }

void Scripture::set_back_colors(int first, int end, const Color& color) {
  set_range(_back_colors, first, end, color);
}

void Scripture::erase(int first, int last) {
  // A range that is empty or reversed after clamping leaves the text unchanged.
  first = std::max(first, 0);
  last = std::min(last, get_length());
  if (first >= last) return;
  _chars.erase(_chars.begin() + first, _chars.begin() + last);
  _fonts.erase(_fonts.begin() + first, _fonts.begin() + last);
  _styles.erase(_styles.begin() + first, _styles.begin() + last);
  _colors.erase(_colors.begin() + first, _colors.begin() + last);
  _back_colors.erase(_back_colors.begin() + first, _back_colors.begin() + last);
  _images.erase(_images.begin() + first, _images.begin() + last);
}

// A negative i clamps to 0 inside erase, which clears the whole text.
void Scripture::erase_from(int i) {
  if (i < get_length()) erase(i, get_length());
}

std::string Scripture::to_utf8() const {
  std::string out;
  char seq[txt::utf8::Codec8::MAX_SEQ_LEN + 1];
  // Values above the Unicode range, and any the codec refuses to encode, are dropped rather than
  // replaced.
  for (uint32_t c : _chars) {
    if (c > 0x10FFFF) continue;
    if (txt::utf8::Codec8::encode_char_z(seq, int(c)) == 0) out += seq;
  }
  return out;
}

// Compares only the six per-character arrays, with fonts and images compared by address. The
// analysis arrays, the font list, the current style and the current colours do not count.
bool Scripture::operator==(const Scripture& other) const {
  return _chars == other._chars && _fonts == other._fonts && _styles == other._styles &&
         _colors == other._colors && _back_colors == other._back_colors && _images == other._images;
}

// from and to remember the last lookup, so a run of one font costs one call to the manager: fonts
// A, A, B, A make three calls. Null fonts, such as those of images, stay null.
void Scripture::rebind_fonts() {
  FontManager& manager = FontManager::use_instance();
  Font* from = nullptr;
  Font* to = nullptr;
  for (Font*& font : _fonts) {
    if (font == nullptr) continue;
    if (font != from) {
      from = font;
      to = manager.use_font_for_thread(font);
    }
    font = to;
  }
}

// The field order here is the layout read expects; a change to one must be made to the other.
void Scripture::write(std::vector<uint8_t>& out) const {
  write_vector(out, _chars);
  write_vector(out, _fonts);
  write_vector(out, _styles);
  write_colors(out, _colors);
  write_colors(out, _back_colors);
  write_vector(out, _images);
  write_vector(out, _directions);
  write_vector(out, _breaks);
  write_vector(out, _font_list);
  const int32_t style = _style;
  // The style goes out as exactly 32 bits, whatever the width of int.
  put_bytes(out, &style, sizeof style);
  put_color(out, _color);
  put_color(out, _back_color);
}

bool Scripture::read(const uint8_t* data, size_t size) {
  // Read into a copy so that a failure leaves this value untouched.
  Scripture r;
  ByteCursor in(data, size);
  int32_t style = 0;
  const bool complete = read_vector(in, r._chars) && read_vector(in, r._fonts) && read_vector(in, r._styles) &&
                        read_colors(in, r._colors) && read_colors(in, r._back_colors) &&
                        read_vector(in, r._images) && read_vector(in, r._directions) &&
                        read_vector(in, r._breaks) && read_vector(in, r._font_list) &&
                        in.take(&style, sizeof style) && in.take_color(r._color) && in.take_color(r._back_color);
  // at_end refuses trailing bytes after a complete value.
  if (!complete || !in.at_end()) return false;
  // Only the six per-character arrays must match the text length.
  const size_t n = r._chars.size();
  if (r._fonts.size() != n || r._styles.size() != n || r._colors.size() != n || r._back_colors.size() != n ||
      r._images.size() != n)
    return false;
  // The accepted ranges are those of the Style and Break enums and the two directions.
  if (style < 0 || style > 2 || !all_below(r._styles, 3) || !all_below(r._directions, 2) || !all_below(r._breaks, 3)) return false;
  r._style = style;
  *this = std::move(r);
  // Fonts come back as raw addresses, so each is traded for the calling thread's font of the same
  // name and size.
  rebind_fonts();
  return true;
}

void Scripture::print_debug() const {
  static const char marks[] = {'-', '|', '!'};
  char seq[txt::utf8::Codec8::MAX_SEQ_LEN + 1];
  for (int i = 0; i < get_length(); ++i) {
    // A character that cannot be encoded prints as empty.
    if (_chars[i] > 0x10FFFF || txt::utf8::Codec8::encode_char_z(seq, int(_chars[i])) != 0) seq[0] = '\0';
    const bool cluster_end = get_next_cluster(i) == i + 1;
    // Break and direction arrays may be shorter than the text before end_edit, so they are read
    // only within their size.
    const int mark = i < int(_breaks.size()) ? _breaks[i] : 0;
    const int dir = i < int(_directions.size()) ? _directions[i] : 0;
    // The mark is range-checked again, because a break value outside 0 to 2 would index past
    // marks.
    std::printf("%4d \xE2\x80\xAD%s %s %c %c\n", i, seq, cluster_end ? "_" : " ", marks[mark >= 0 && mark <= 2 ? mark : 0],
                dir ? 'R' : 'L');
  }
}

}  // namespace nuv::ulix
