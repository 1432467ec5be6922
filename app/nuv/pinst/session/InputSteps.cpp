/*
 * Turns a text of input steps, one per line, into InputSteps and back into text. parse_steps cuts
 * the text into lines and hands each non-blank, non-comment line to a LineParser, whose parse
 * picks the verb and fills the step, answering an empty string or the reason it failed. The first
 * failure discards every step read so far. load_steps reads a file under a size limit and parses
 * it, and describe renders one step in the words parse_steps reads.
 */
#include "InputSteps.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "nuv/txt/fnc.h"

namespace nuv::pinst::session {

namespace {

using Kind = InputStep::Kind;
using Button = InputStep::Button;

// Coordinates must fit a signed 16-bit value: -32768 to 32767.
constexpr int kCoordinateLimit = 32767;
constexpr int kNotchLimit = 1000;
// Far beyond any page's steps: a bigger file is a mistake, not an input.
constexpr size_t kFileLimit = 1 << 20;

struct KeyName {
  const char* name;
  unsigned vk;
};

// Named keys and their codes; key_name looks codes up in the same table, so each name here is also
// what its code prints as.
constexpr KeyName kKeyNames[] = {
    {"enter", 0x0D},  {"escape", 0x1B},  {"tab", 0x09},   {"backspace", 0x08}, {"delete", 0x2E},
    {"insert", 0x2D}, {"home", 0x24},    {"end", 0x23},   {"pageup", 0x21},    {"pagedown", 0x22},
    {"left", 0x25},   {"up", 0x26},      {"right", 0x27}, {"down", 0x28},      {"space", 0x20},
    {"shift", 0x10},  {"ctrl", 0x11},    {"alt", 0x12},
};

bool is_modifier(unsigned vk) { return vk == 0x10 || vk == 0x11 || vk == 0x12; }

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// 0 when the name is not a key's.
unsigned key_code(std::string_view name) {
  const std::string key = lower(name);
  // One letter or digit maps to its uppercase character code, so 'a' and 'A' both give 'A'; a lone
  // 'f' is the letter, since this test comes before the function keys.
  if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= '0' && key[0] <= '9')))
    return static_cast<unsigned>(key[0] >= 'a' ? key[0] - 'a' + 'A' : key[0]);
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'f') {
    int n = 0;
    const auto [end, ec] = std::from_chars(key.data() + 1, key.data() + key.size(), n);
    // F1 to F12 take consecutive codes from 0x70, so 'f10' gives 0x79; a leading zero ('f01') or a
    // trailing non-digit ('f1x') is refused.
    if (ec == std::errc() && end == key.data() + key.size() && n >= 1 && n <= 12 && key[1] != '0')
      return 0x70 + static_cast<unsigned>(n - 1);
  }
  for (const KeyName& k : kKeyNames)
    if (key == k.name) return k.vk;
  return 0;
}

// The inverse of key_code for letters, digits and F1 to F12; a code found nowhere prints as '?'.
std::string key_name(unsigned vk) {
  if ((vk >= 'A' && vk <= 'Z')) return std::string(1, static_cast<char>(vk - 'A' + 'a'));
  if (vk >= '0' && vk <= '9') return std::string(1, static_cast<char>(vk));
  if (vk >= 0x70 && vk <= 0x7B) return "f" + std::to_string(vk - 0x70 + 1);
  for (const KeyName& k : kKeyNames)
    if (k.vk == vk) return k.name;
  return "?";
}

const char* button_name(Button b) {
  switch (b) {
    case Button::kRight: return "right";
    case Button::kMiddle: return "middle";
    default: return "left";
  }
}

// Runs of spaces and tabs separate words; leading, trailing and repeated blanks give no empty
// words, so a blank line gives none.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Reads one line's step; answers the reason when it cannot.
class LineParser {
 public:
  LineParser(std::string_view line, InputStep& step) : _line(line), _step(step), _words(split_words(line)) {}

  // Needs at least one word: parse_steps hands over only lines with a non-blank first character.
  std::string parse() {
    const std::string_view verb = _words[0];
    if (verb == "move") return point(Kind::kMove, false);
    if (verb == "click") return point(Kind::kClick, true);
    if (verb == "press" || verb == "release") {
      _step.kind = verb == "press" ? Kind::kPress : Kind::kRelease;
      if (_words.size() > 2) return "'" + std::string(verb) + "' takes at most a button";
      return _words.size() == 2 ? button(_words[1]) : std::string();
    }
    if (verb == "drag") {
      _step.kind = Kind::kDrag;
      if (_words.size() != 5) return "'drag' takes four coordinates: X0 Y0 X1 Y1";
      std::string why = coordinate(_words[1], _step.x);
      if (why.empty()) why = coordinate(_words[2], _step.y);
      if (why.empty()) why = coordinate(_words[3], _step.x2);
      if (why.empty()) why = coordinate(_words[4], _step.y2);
      return why;
    }
    if (verb == "wheel") {
      _step.kind = Kind::kWheel;
      if (_words.size() != 2) return "'wheel' takes one number of notches";
      // Zero is refused, as is anything beyond 1000 notches either way; 'wheel -3' is accepted.
      if (!integer(_words[1], _step.notches) || _step.notches == 0 || _step.notches < -kNotchLimit ||
          _step.notches > kNotchLimit)
        return "'" + std::string(_words[1]) + "' is not a number of notches (-1000 to 1000, not 0)";
      return {};
    }
    if (verb == "key") {
      _step.kind = Kind::kKey;
      if (_words.size() != 2) return "'key' takes one key, such as enter or ctrl+a";
      return keys(_words[1]);
    }
    if (verb == "type") return text(Kind::kType, false);
    if (verb == "clipboard") return text(Kind::kClipboard, true);
    if (verb == "close" || verb == "wait") {
      _step.kind = verb == "close" ? Kind::kClose : Kind::kWait;
      if (_words.size() != 1) return "'" + std::string(verb) + "' takes nothing";
      return {};
    }
    return "unknown step '" + std::string(verb) +
           "' (move, press, release, click, drag, wheel, key, type, clipboard, close or wait)";
  }

 private:
  static bool integer(std::string_view word, int& out) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
  }

  static std::string coordinate(std::string_view word, int& out) {
    if (!integer(word, out) || out < -kCoordinateLimit - 1 || out > kCoordinateLimit)
      return "'" + std::string(word) + "' is not a coordinate (an integer from -32768 to 32767)";
    return {};
  }

  std::string button(std::string_view word) {
    if (word == "left") _step.button = Button::kLeft;
    else if (word == "right") _step.button = Button::kRight;
    else if (word == "middle") _step.button = Button::kMiddle;
    else return "'" + std::string(word) + "' is not a button (left, right or middle)";
    return {};
  }

  std::string point(Kind kind, bool may_name_button) {
    _step.kind = kind;
    const std::string verb(_words[0]);
    // move takes exactly three words; click takes three or four, the fourth being a button, as in
    // 'click 10 20 right'.
    if (_words.size() < 3 || _words.size() > (may_name_button ? 4u : 3u))
      return "'" + verb + "' takes X Y" + (may_name_button ? " and maybe a button" : "");
    std::string why = coordinate(_words[1], _step.x);
    if (why.empty()) why = coordinate(_words[2], _step.y);
    if (why.empty() && _words.size() == 4) why = button(_words[3]);
    return why;
  }

  std::string keys(std::string_view spec) {
    // Splits on '+': every name before the last must be a modifier, and no key may appear twice.
    // 'ctrl+shift+a' gives ctrl, shift, A; 'a+ctrl' fails on 'a', and 'ctrl+' fails on the empty
    // name, for which key_code answers 0.
    size_t start = 0;
    while (true) {
      const size_t plus = spec.find('+', start);
      const std::string_view name = spec.substr(start, plus == std::string_view::npos ? plus : plus - start);
      const unsigned vk = key_code(name);
      if (!vk) return "'" + std::string(name) + "' is not a key name";
      const bool last = plus == std::string_view::npos;
      if (!last && !is_modifier(vk)) return "'" + std::string(name) + "' is not a modifier (shift, ctrl or alt)";
      for (unsigned held : _step.keys)
        if (held == vk) return "'" + std::string(name) + "' is held twice";
      _step.keys.push_back(vk);
      if (last) return {};
      start = plus + 1;
    }
  }

  // The text after the verb and its one separating space.
  std::string text(Kind kind, bool may_be_empty) {
    _step.kind = kind;
    const std::string verb(_words[0]);
    // Leading blanks were removed before parsing, so the line starts at the verb and find lands
    // there.
    const size_t at = _line.find(verb) + verb.size();
    std::string_view rest = _line.substr(at);
    if (!rest.empty()) {
      // Exactly one space is taken off; further spaces belong to the text, so 'type  hi' types '
      // hi', and a tab after the verb is refused.
      if (rest[0] != ' ') return "'" + verb + "' and its text are separated by one space";
      rest.remove_prefix(1);
    }
    if (rest.empty() && !may_be_empty) return "'" + verb + "' needs a text";
    const std::string utf8(rest);
    // Checked before conversion, since the conversion reads a null-terminated C string and would
    // stop at the zero byte.
    if (utf8.find('\0') != std::string::npos) return "the text holds a zero byte";
    if (nuv::txt::conv_utf8_to_utf16(_step.text, utf8.c_str()) != 0) return "the text is not UTF-8";
    for (char16_t c : _step.text)
      if (c < 0x20 || c == 0x7F) return "the text holds a control character (use key for Enter or Tab)";
    return {};
  }

  std::string_view _line;
  InputStep& _step;
  std::vector<std::string_view> _words;
};

}  // namespace

StepList parse_steps(std::string_view text, const std::string& source) {
  StepList list;
  int number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    // Lines end at '\n'; a final line without one is still read, and a text ending in '\n' gives
    // no empty last line.
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Blank and comment lines are counted too, so the number in an error is the file's own line
    // number.
    ++number;
    // A trailing '\r' is dropped, so files with CRLF endings read the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    line.remove_prefix(first);
    InputStep step;
    step.line = number;
    const std::string why = LineParser(line, step).parse();
    if (!why.empty()) {
      // The first bad line ends parsing and drops every step read: the text 'wait', then 'wheel 0'
      // on the next line, from source s gives no steps and an error beginning 's:2:'.
      list.steps.clear();
      list.error = source + ":" + std::to_string(number) + ": " + why;
      return list;
    }
    list.steps.push_back(std::move(step));
  }
  return list;
}

StepList load_steps(const std::string& path) {
  StepList list;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    list.error = path + ": cannot be read";
    return list;
  }
  std::string text;
  char buffer[4096];
  // The last, partial read fails but still reports its byte count through gcount, so it is
  // appended before the loop ends.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    // The limit is checked after each append, so reading stops within one 4096-byte buffer past 1
    // MiB (1048576 bytes).
    if (text.size() > kFileLimit) {
      list.error = path + ": bigger than 1 MiB, not an input file";
      return list;
    }
  }
  // End of file also fails the stream, so only bad() marks a real read error.
  if (in.bad()) {
    list.error = path + ": cannot be read";
    return list;
  }
  return parse_steps(text, path);
}

std::string describe(const InputStep& step) {
  const auto xy = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
  std::string utf8;
  switch (step.kind) {
    case Kind::kMove: return "move " + xy(step.x, step.y);
    case Kind::kPress: return std::string("press ") + button_name(step.button);
    case Kind::kRelease: return std::string("release ") + button_name(step.button);
    case Kind::kClick: return "click " + xy(step.x, step.y) + " " + button_name(step.button);
    case Kind::kDrag: return "drag " + xy(step.x, step.y) + " " + xy(step.x2, step.y2);
    case Kind::kWheel: return "wheel " + std::to_string(step.notches);
    case Kind::kKey: {
      std::string spec;
      for (unsigned vk : step.keys) spec += (spec.empty() ? "" : "+") + key_name(vk);
      return "key " + spec;
    }
    case Kind::kType:
    case Kind::kClipboard:
      nuv::txt::conv_utf16_to_utf8(utf8, step.text.c_str());
      return std::string(step.kind == Kind::kType ? "type " : "clipboard ") + utf8;
    case Kind::kClose: return "close";
    case Kind::kWait: return "wait";
  }
  return {};
}

}  // namespace nuv::pinst::session
