/*
 * Keeps one log entry's index, time, value and two texts, each text passed through copy_bounded
 * with TEXT_SIZE; a null text becomes empty.
 */
#include "nuv/util/LogLine.h"

#include "nuv/util/log_text.h"

namespace nuv::util {

LogLine::LogLine() {
  _second_text[0] = '\0';
  _text[0] = '\0';
}

void LogLine::set(int index, double time, const char* text, const char* second_text, int value) {
  _index = index;
  _time = time;
  copy_bounded(_text, text ? text : "", TEXT_SIZE);
  copy_bounded(_second_text, second_text ? second_text : "", TEXT_SIZE);
  _value = value;
}

}  // namespace nuv::util
