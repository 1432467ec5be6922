// Target paths: substitutions in one left-to-right pass and the special-folder
// token expanded in the script's pattern only.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <map>
#include <string>
#include <vector>

#include "InstallSequence.h"
#include "install_test_util.h"
#include "nuv/txt/fnc.h"

namespace {

// Checks InstallSequence::resolve_path against a table of cases, each giving substitutions, an
// input pattern, the expected return code and the expected path. This helper fetches the common
// programs folder through the shell and converts it to UTF-8, returning "?" if the shell call
// fails. The test puts that folder in place of the "{menu}" placeholder in the expected path, so
// the table does not depend on the machine. Every case runs on the script thread with its own
// sequence.
std::string common_programs() {
  WCHAR folder[MAX_PATH + 1] = {};
  if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_COMMON_PROGRAMS, TRUE)) return "?";
  std::string utf8;
  nuv::txt::conv_utf16_to_utf8(utf8, folder);
  return utf8;
}

// One table row. The resolved path is compared only when result is 0; for -1 only the return code
// is checked.
struct Case {
  const char* name;
  std::map<std::string, std::string> substitutions;
  std::string pattern;
  int result;
  std::string resolved;  // "{menu}" stands for the common programs folder
};

TEST(ResolvePath, Table) {
  const std::string menu = common_programs();
  const std::vector<Case> cases = {
      {"no pattern and no token", {{"!p!", "X"}}, "C:\\plain\\file.txt", 0, "C:\\plain\\file.txt"},
      {"a pattern twice", {{"!p!", "C:\\F"}}, "!p!\\a\\!p!", 0, "C:\\F\\a\\C:\\F"},
      {"patterns tried in byte order at each position",
       {{"!b!", "B"}, {"!a!!b!", "AB"}, {"!a!", "A"}},
       "!a!!b!-!b!!a!",
       0,
       "AB-BA"},
      {"a replacement holding its own pattern is not scanned again", {{"!p!", "x!p!y"}}, "!p!/!p!", 0, "x!p!y/x!p!y"},
      {"inserted text never forms a pattern with what follows", {{"!a", "C:\\!"}, {"!b!", "Z"}}, "!ab!", 0, "C:\\!b!"},
      {"an empty pattern is ignored", {{"", "Z"}}, "abc", 0, "abc"},
      {"a user folder named like a token stays literal",
       {{"!plugin_path!", "C:\\!WIN@[0x0017]!"}},
       "!plugin_path!\\x.so",
       0,
       "C:\\!WIN@[0x0017]!\\x.so"},
      {"a chosen folder taken by name, two \"..\" in a row included",
       {{"!plugin_path!", "C:\\VST\\a\\b\\..\\..\\x\\"}},
       "!plugin_path!\\Tarvel\\r.txt",
       0,
       "C:\\VST\\x\\Tarvel\\r.txt"},
      {"a chosen folder with the system's prefix", {{"!plugin_path!", "\\\\?\\C:\\VST\\a\\..\\x"}}, "!plugin_path!\\r.txt", 0,
       "C:\\VST\\x\\r.txt"},
      {"the token of the common programs and a relative path", {}, "!WIN@[0x0017]!\\Tarvel\\a.lnk", 0, "{menu}\\Tarvel\\a.lnk"},
      {"the token in decimal", {}, "!WIN@[23]!", 0, "{menu}"},
      {"the token and substitutions around it",
       {{"!d!", "Velbrin"}},
       "!WIN@[0x0017]!\\!d!\\n.lnk",
       0,
       "{menu}\\Velbrin\\n.lnk"},
      {"only the first of two tokens", {}, "!WIN@[0x0017]!\\!WIN@[0x0017]!", 0, "{menu}\\!WIN@[0x0017]!"},
      {"a token without digits fails", {}, "!WIN@[]!\\x", -1, ""},
      {"a token of an unknown folder fails", {}, "!WIN@[0x7777]!\\x", -1, ""},
      {"a start marker without an end is no token", {}, "!WIN@[0x0017\\x", 0, "!WIN@[0x0017\\x"},
  };
  pinst_test::FakeGui gui;
  // All cases run inside a single script-thread callback and share one engine.
  install_test::on_script_thread(gui, [&](nuv::pinst::Engine& engine) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // A fresh sequence per case keeps substitutions from leaking between rows.
      nuv::pinst::InstallSequence sequence(engine);
      // The std::map yields keys in byte order, so for the byte-order row substitute sees "!a!",
      // then "!a!!b!", then "!b!".
      for (const auto& [pattern, replacement] : c.substitutions) sequence.substitute(pattern, replacement);
      // A non-empty start value shows that a successful call must overwrite out rather than append
      // to it.
      std::string out = "untouched";
      EXPECT_EQ(sequence.resolve_path(out, c.pattern), c.result);
      if (c.result != 0) continue;
      std::string expected = c.resolved;
      // Only the first "{menu}" is replaced, and 6 is its length.
      if (const size_t at = expected.find("{menu}"); at != std::string::npos) expected.replace(at, 6, menu);
      EXPECT_EQ(out, expected);
    }
  });
}

}  // namespace
