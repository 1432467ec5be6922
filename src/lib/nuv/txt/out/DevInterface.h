#pragma once

namespace nuv::txt::out {

// A sink of characters: the formatter opens it, feeds it characters and
// closes it, so the same formatting code can fill a fixed buffer or a growing
// string.
class DevInterface {
public:
  virtual ~DevInterface() = default;
  virtual void begin() = 0;
  virtual void put_char(char c) = 0;
  // A run of characters at once; the same as putting them one by one.
  virtual void put_chars(const char* text, int len) {
    for (int i = 0; i < len; ++i) put_char(text[i]);
  }
  virtual void terminate() = 0;
};

}  // namespace nuv::txt::out
