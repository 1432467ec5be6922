// Logging with a formatted message: the message is built with the positional
// formatter into a 1024-byte buffer and handed to LogMgr::print.
//
//   nuv::util::log_fmt(2, NUV_LOG_SRC, __LINE__,
//                      "wait(): wait failed on handle 0x%1X%. Returned Windows error code 0x%2rm8w0X%.",
//                      handle_value, error);
#pragma once

#include "nuv/txt/out/PrintNa.h"
#include "nuv/util/LogMgr.h"

// The source field of a log entry: the source file and its build date.
#define NUV_LOG_SRC __FILE__ ", " __DATE__

namespace nuv::util {

template <class... Args>
int log_fmt(int level, const char* source, int line, const char* format, const Args&... args) {
  char text[1024];
  text[0] = '\0';
  nuv::txt::out::PrintNa out(text, int(sizeof(text)) - 1);
  out.print(format);
  (out.arg(args), ...);
  return LogMgr::print(level, text, source, "", line);
}

}  // namespace nuv::util
