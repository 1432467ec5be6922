// Small helpers shared by the system-service tests.
#pragma once

#include <windows.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "hang_limit.h"
#include "win32_testing.h"

namespace nuv_test {

// UTF-8 text as UTF-16 and back (a build's path may hold any letter).
inline std::u16string wide(const std::string& s) {
  std::u16string out(s.size() + 1, u'\0');
  const int len = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, reinterpret_cast<WCHAR*>(out.data()),
                                      static_cast<int>(out.size()));
  out.resize(len > 0 ? static_cast<size_t>(len - 1) : 0);
  return out;
}

inline std::string narrow(const char16_t* s) {
  std::string out;
  const auto* text = reinterpret_cast<const WCHAR*>(s);
  const int len = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (len <= 1) return out;
  out.resize(static_cast<size_t>(len - 1));
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), len, nullptr, nullptr);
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
