// One queued line of the log writer: the formatted text, a second text, the
// seconds since the writer started, the line number and an optional value.
#pragma once

namespace nuv::util {

class LogLine {
 public:
  enum { TEXT_SIZE = 1024 };

  LogLine();
  virtual ~LogLine() = default;

  // Both texts are cut at TEXT_SIZE - 1 characters and terminated.
  void set(int index, double time, const char* text, const char* second_text, int value);

  char _second_text[TEXT_SIZE];
  char _text[TEXT_SIZE];
  double _time = -1.0;
  int _index = -1;
  int _value = -1;  // printed only when positive
};

}  // namespace nuv::util
