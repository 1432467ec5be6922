// Opening web addresses (only http and https, as an argument vector for
// xdg-open) and the system's error texts.
#include <gtest/gtest.h>
#include <shellapi.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "win32_testing_ui.h"

namespace {

TEST(ShellExecute, OpensOnlyWebAddressesAsAnArgumentVector) {
  std::vector<std::vector<std::string>> started;
  // The opener records each argument vector instead of starting anything, and reports success. An
  // opened address must reach it exactly once.
  win32test::set_url_opener([&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return true;
  });
  struct Case {
    const char* address;
    bool opened;
  };
  // Only http and https, in any case and with a host, pass. Other schemes, bare paths, quotes, a
  // space, a line break, an empty host and an empty string are each refused before the opener is
  // called.
  const Case cases[] = {
      {"http://example.org/", true},
      {"https://example.org/path?q=1&r=2#top", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"C:\\Windows\\notepad.exe", false},
      {"https://example.org/\"; rm -rf ~", false},
      {"https://example.org/'x'", false},
      {"https://example.org/\nsecond", false},
      {"https://exa mple.org/", false},
      {"https://", false},
      {"http:///no-host", false},
      {"", false},
  };
  for (const Case& c : cases) {
    started.clear();
    HINSTANCE answer = ShellExecuteA(nullptr, "open", c.address, nullptr, ".", 0);
    // ShellExecuteA reports success as a value above 32, so the handle is compared as an integer.
    const bool opened = reinterpret_cast<intptr_t>(answer) > 32;
    EXPECT_EQ(opened, c.opened) << c.address;
    if (c.opened) {
      ASSERT_EQ(started.size(), 1u) << c.address;
      EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", c.address}));
    } else {
      EXPECT_TRUE(started.empty()) << c.address;
    }
  }
  // Only the "open" verb, and nothing to pass besides the address.
  EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "edit", "https://example.org/", nullptr, ".", 0)), 32);
  EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "https://example.org/", "--x", ".", 0)), 32);
  // A null file is refused as well.
  EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", nullptr, nullptr, ".", 0)), 32);
  // A browser that cannot start is a failure.
  win32test::set_url_opener([](const std::vector<std::string>&) { return false; });
  // The opener reporting false must come back as a failure value, not success.
  EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "https://example.org/", nullptr, ".", 0)), 32);
  // Resetting the opener keeps later tests from meeting this recording one.
  win32test::set_url_opener(nullptr);
}

TEST(FormatMessage, SystemTextsIntoTheCallersBuffer) {
  char buffer[4096];
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  const DWORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);
  // The count returned leaves out the terminating NUL, so strlen equals n and the text ends in
  // "\r\n".
  DWORD n = FormatMessageA(flags, nullptr, ERROR_CLASS_ALREADY_EXISTS, language, buffer, 4095, nullptr);
  ASSERT_GT(n, 2u);
  EXPECT_EQ(std::strlen(buffer), n);
  EXPECT_EQ(std::string(buffer + n - 2), "\r\n");
  EXPECT_EQ(FormatMessageA(flags, nullptr, ERROR_FILE_NOT_FOUND, language, buffer, 4095, nullptr) > 0, true);
  // An unknown code leaves the buffer alone.
  std::strcpy(buffer, "kept");
  SetLastError(0);
  EXPECT_EQ(FormatMessageA(flags, nullptr, 0x12345, language, buffer, 4095, nullptr), 0u);
  // ERROR_MR_MID_NOT_FOUND is the error for a code without system text.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
  EXPECT_STREQ(buffer, "kept");
  // A buffer too small for the text is not overrun.
  char small[8] = "1234567";
  // A size of 4 is too small for this message. The call must fail with ERROR_INSUFFICIENT_BUFFER
  // and leave all 8 bytes unchanged, without even a NUL written.
  EXPECT_EQ(FormatMessageA(flags, nullptr, ERROR_CLASS_ALREADY_EXISTS, language, small, 4, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_STREQ(small, "1234567");
}

}  // namespace
