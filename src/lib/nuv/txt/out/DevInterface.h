#pragma once

namespace nuv::txt::out {

// A sink of characters: the formatter opens it, feeds it one character at a
// time and closes it, so the same formatting code can fill a fixed buffer or a
// growing string.
class DevInterface {
public:
  virtual ~DevInterface() = default;
  virtual void begin() = 0;
  virtual void put_char(char c) = 0;
  virtual void terminate() = 0;
};

}  // namespace nuv::txt::out
