/*
 * Turns settings text into a key tree in two passes. tokenize removes comments outside quotes,
 * pads '=', '{' and '}' with spaces and splits each line on the separators, checking quotes and
 * brace balance. Reader then walks the tokens, deciding for each key whether it holds a value or
 * nested keys, and for each value whether it is a text or a list. create_from_string returns
 * whatever key it could build, even after a read error, and leaves the error code in a per-thread
 * slot that get_last_error reads.
 */
#include "basic/ConfKeyFactory.h"

#include "basic/ConfKeyContentMulti.h"
#include "basic/ConfKeyContentString.h"
#include "basic/ConfKeyData.h"
#include "basic/ConfKeyMulti.h"
#include "basic/fnc.h"

namespace basic {

namespace {

// Thread-local, so each thread reads the error of its own last parse.
thread_local int t_last_error = 0;

// Space, line feed, tab, backspace and vertical tab; a comma is no separator
// when reading.
const char kSeparators[] = " \n\t\b\v";

}  // namespace

// The recursive descent over one token list.
class ConfKeyFactory::Reader {
 public:
  explicit Reader(const std::vector<std::string>& tokens)
      : _tokens(tokens), _count(static_cast<int>(tokens.size())) {}

  int remaining(int index) const { return _count - index; }
  bool is(int index, const char* token) const { return index < _count && _tokens[static_cast<size_t>(index)] == token; }

  std::unique_ptr<ConfKeyInterface> create_key(int index) const {
    // A key needs a name, '=' and a value token, and neither the name nor the value may be '='.
    if (remaining(index) < 3 || !is(index + 1, "=") || is(index, "=") || is(index + 2, "=")) return nullptr;
    const std::string& name = _tokens[static_cast<size_t>(index)];
    // With "a = { b = x }" the token at index+2 is '{' and the one at index+4 is '=', so the key
    // holds nested keys. With "a = { x y }" index+4 is 'y', so the key holds a list value.
    if (remaining(index) >= 4 && is(index + 2, "{") && remaining(index) >= 5 && is(index + 4, "=")) {
      return std::make_unique<ConfKeyMulti>(name);
    }
    return std::make_unique<ConfKeyData>(name);
  }

  int read_key(ConfKeyInterface& key, int& index, int depth) {
    if (auto* data = dynamic_cast<ConfKeyData*>(&key)) return read_data(*data, index, depth);
    if (auto* multi = dynamic_cast<ConfKeyMulti*>(&key)) return read_multi(*multi, index, depth);
    return kErrKind;
  }

  int read_data(ConfKeyData& key, int& index, int depth) {
    // Steps over the name and '='.
    index += 2;
    if (remaining(index) <= 0) return kErrNoValue;
    std::unique_ptr<ConfKeyContentInterface> content;
    if (is(index, "{")) {
      // A '{' needs at least one more token after it.
      if (remaining(index) < 2) return kErrNoValue;
      content = std::make_unique<ConfKeyContentMulti>();
    } else {
      content = std::make_unique<ConfKeyContentString>();
    }
    const int result = read_content(*content, index, depth);
    // The content is adopted even on error, so the key keeps whatever was read.
    key.adopt_content(std::move(content));
    return result;
  }

  int read_multi(ConfKeyMulti& key, int& index, int depth) {
    if (depth >= kMaxNesting) return kErrTooDeep;
    // Steps over the name, '=' and '{'.
    index += 3;
    if (remaining(index) <= 0) return kErrMultiEnd;
    for (;;) {
      if (is(index, "}")) {
        ++index;
        return 0;
      }
      // The shortest child plus the closing brace, "n = v }", is four tokens.
      if (remaining(index) < 4) return kErrMultiEnd;
      std::unique_ptr<ConfKeyInterface> child = create_key(index);
      if (!child) return kErrMultiEnd;
      const int result = read_key(*child, index, depth + 1);
      if (result != 0) return result;
      key.adopt_key(std::move(child));
    }
  }

  int read_content(ConfKeyContentInterface& content, int& index, int depth) {
    if (auto* list = dynamic_cast<ConfKeyContentMulti*>(&content)) return read_list(*list, index, depth);
    if (auto* text = dynamic_cast<ConfKeyContentString*>(&content)) return read_string(*text, index);
    return kErrKind;
  }

  int read_list(ConfKeyContentMulti& list, int& index, int depth) {
    if (depth >= kMaxNesting) return kErrTooDeep;
    // Steps over the '{'.
    ++index;
    if (remaining(index) <= 0) return kErrListEnd;
    for (;;) {
      if (is(index, "}")) {
        ++index;
        return 0;
      }
      // An element needs its own token plus a later '}'.
      if (remaining(index) < 2) return kErrListEnd;
      std::unique_ptr<ConfKeyContentInterface> element;
      int result;
      if (is(index, "{")) {
        auto nested = std::make_unique<ConfKeyContentMulti>();
        result = read_list(*nested, index, depth + 1);
        element = std::move(nested);
      } else {
        auto text = std::make_unique<ConfKeyContentString>();
        result = read_string(*text, index);
        element = std::move(text);
      }
      if (result != 0) return result;
      list.adopt_back(std::move(element));
    }
  }

  int read_string(ConfKeyContentString& text, int& index) {
    if (remaining(index) <= 0) return kErrStringEnd;
    text.set_string(_tokens[static_cast<size_t>(index)]);
    ++index;
    return 0;
  }

 private:
  const std::vector<std::string>& _tokens;
  const int _count;
};

ConfKeyFactory& ConfKeyFactory::use_instance() {
  static ConfKeyFactory instance;
  return instance;
}

int ConfKeyFactory::get_last_error() const { return t_last_error; }

int ConfKeyFactory::tokenize(std::vector<std::string>& tokens, const std::string& text) {
  tokens.clear();
  long long depth = 0;
  // Holds the first error; reading stops after the line that raised it, and that line is not
  // split.
  int recorded = 0;
  std::string clean;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // Each pass takes one line, including its line feed.
    end = end == std::string::npos ? text.size() : end + 1;
    clean.clear();
    bool in_quote = false;
    for (size_t i = pos; i < end; ++i) {
      const char c = text[i];
      if (c == '"') {
        in_quote = !in_quote;
        clean += c;
      } else if (in_quote) {
        clean += c;
      } else if (c == '/' && i + 1 < end && text[i + 1] == '/') {
        break;
      } else if (c == '=' || c == '{' || c == '}') {
        clean += ' ';
        clean += c;
        clean += ' ';
        if (c == '{') {
          ++depth;
        } else if (c == '}' && --depth < 0) {
          recorded = kErrTooManyClosing;
        }
      } else if (c != '\r') {
        clean += c;
      }
    }
    // A quote still open at the end of a line is an error, so quoted text cannot span lines.
    if (in_quote) {
      recorded = kErrOpenQuote;
    } else if (recorded == 0) {
      split_tokens(tokens, clean.c_str(), kSeparators);
    }
    if (recorded != 0) break;
    pos = end;
  }
  // Unclosed braces take precedence over any recorded error.
  return depth > 0 ? kErrOpenBraces : recorded;
}

std::unique_ptr<ConfKeyInterface> ConfKeyFactory::create_from_string(const std::string& text) {
  t_last_error = 0;
  std::vector<std::string> tokens;
  if (tokenize(tokens, text) != 0) {
    t_last_error = kErrTokenizer;
    return nullptr;
  }
  Reader reader(tokens);
  std::unique_ptr<ConfKeyInterface> key = reader.create_key(0);
  if (!key) {
    // An empty token list gives null with no error set.
    t_last_error = tokens.empty() ? 0 : kErrTrailing;
    return nullptr;
  }
  int index = 0;
  const int result = reader.read_key(*key, index, 0);
  if (result != 0) {
    t_last_error = result;
  } else {
    // Tokens left after the first key count as trailing, but the key is still returned.
    t_last_error = reader.remaining(index) > 0 ? kErrTrailing : 0;
  }
  return key;
}

}  // namespace basic
