// Small helpers shared by the system-service tests.
#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "hang_limit.h"
#include "win32_testing.h"

namespace nuv_test {

// ASCII text as UTF-16 and back (the tests' texts are ASCII unless noted).
inline std::u16string wide(const std::string& s) {
  std::u16string out;
  for (unsigned char c : s) out += static_cast<char16_t>(c);
  return out;
}

inline std::string narrow(const char16_t* s) {
  std::string out;
  for (; *s; ++s) out += static_cast<char>(*s);
  return out;
}

// The host folder of the emulated world's drive C:.
inline std::string drive_c() { return win32test::world_folder() + "/drive_c"; }

inline void write_text(const std::string& host, const std::string& text) {
  std::ofstream(host, std::ios::binary) << text;
}

inline std::string read_text(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a file that a child process writes as it starts (whole, as
// the test child writes it), once there; none after a generous while.
inline std::vector<std::string> wait_for_lines(const std::string& host) {
  std::vector<std::string> lines;
  const auto limit = testsupport::hang_deadline();
  while (lines.empty() && std::chrono::steady_clock::now() < limit) {
    std::ifstream in(host);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    if (lines.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return lines;
}

}  // namespace nuv_test
