// Damaged hive files of the registry stand-in: the keys every hive has stay,
// what can be read stays, and the damaged file is kept aside, never written
// over.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "hive_test_support.h"
#include "win32_testing.h"

namespace {

namespace fs = std::filesystem;
using hivetest::damaged_copies;
using hivetest::file_text;
using hivetest::hive_path;
using hivetest::text_of;
using hivetest::WorldScope;
using hivetest::write_file;

// Opening with read access and closing at once only tells whether the key opens; any failure code,
// not just a missing key, reads as absent.
bool key_exists(HKEY root, const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Each key line is bracketed and holds the value lines after it, down to the next key line. The
// damaged cases below are made from this text by cutting or replacing parts of it.
const char kGoodUserHive[] =
    "VELBRIN REGISTRY HIVE 1\n"
    "[]\n"
    "[Software]\n"
    "[Software\\Tarvel]\n"
    "Autobind Mode=1:0%00\n"
    "[Software\\Tarvel\\Velbrin]\n"
    "NRPN Compatibility=1:0%00\n"
    "Keep=1:yes%00\n";

// Each case writes its text as the hive file. It then checks the software key and the three
// values, makes a later write, and checks whether exactly one damaged copy was kept.
TEST(RegistryHive, DamagedFilesKeepTheDefaultKeysAndWhatCanBeRead) {
  struct Case {
    const char* what;
    HKEY root;
    const char* hive_name;
    std::string text;
    // Only the intact file and the empty file expect no copy set aside; every other case expects
    // exactly one.
    bool kept_aside;
    // Values expected under Software\Tarvel ("Autobind Mode") and
    // Software\Tarvel\Velbrin ("NRPN Compatibility", "Keep").
    const char* autobind;
    const char* nrpn;
    const char* keep;
  };
  const std::string good = kGoodUserHive;
  // The result is a copy of the good text with the first `from` swapped for `to`. `from` must
  // occur in the text: find would give npos, and replace throws out_of_range for a position past
  // the end.
  auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Cutting "[Software\\Tarvel\\Velbrin]\n" to the unclosed "[Software\\Tarvel\\Vel\n" keeps
  // Autobind Mode at "0" but loses NRPN Compatibility and Keep. Turning "%00" into "%0" loses only
  // Autobind Mode; the Velbrin values still read.
  const Case cases[] = {
      {"intact", HKEY_CURRENT_USER, "HKEY_CURRENT_USER", good, false, "0", "0", "yes"},
      {"header wrong", HKEY_CURRENT_USER, "HKEY_CURRENT_USER", replaced("HIVE 1", "HIVE 7"), true, "(none)", "(none)",
       "(none)"},
      {"header cut", HKEY_CURRENT_USER, "HKEY_CURRENT_USER", good.substr(good.find('\n') + 1), true, "(none)",
       "(none)", "(none)"},
      {"[Software] line damaged", HKEY_CURRENT_USER, "HKEY_CURRENT_USER",
       "VELBRIN REGISTRY HIVE 1\n[]\n[Soft\x01ware]\n", true, "(none)", "(none)", "(none)"},
      {"[Software] line cut", HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "VELBRIN REGISTRY HIVE 1\n[]\n[Softw", true,
       "(none)", "(none)", "(none)"},
      {"[Software] line damaged, keys below intact", HKEY_CURRENT_USER, "HKEY_CURRENT_USER",
       replaced("[Software]\n", "[Software\\]\n"), true, "0", "0", "yes"},
      {"a value line cut", HKEY_CURRENT_USER, "HKEY_CURRENT_USER", replaced("NRPN Compatibility=1:0%00\n", "NRPN Comp\n"),
       true, "0", "(none)", "yes"},
      {"a value's type damaged", HKEY_CURRENT_USER, "HKEY_CURRENT_USER",
       replaced("NRPN Compatibility=1:", "NRPN Compatibility=99999999999:"), true, "0", "(none)", "yes"},
      {"a value with a broken escape", HKEY_CURRENT_USER, "HKEY_CURRENT_USER", replaced("0%00\n[Software\\Tarvel\\V", "0%0\n[Software\\Tarvel\\V"),
       true, "(none)", "0", "yes"},
      {"a key line cut: its values go nowhere", HKEY_CURRENT_USER, "HKEY_CURRENT_USER",
       replaced("[Software\\Tarvel\\Velbrin]\n", "[Software\\Tarvel\\Vel\n"), true, "0", "(none)", "(none)"},
      {"binary garbage", HKEY_CURRENT_USER, "HKEY_CURRENT_USER", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18),
       true, "(none)", "(none)", "(none)"},
      {"an empty file", HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "", false, "(none)", "(none)", "(none)"},
      {"the machine's hive, header wrong", HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "garbage\n[SOFTWARE]\n", true,
       "(none)", "(none)", "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh world for each case lets hive files and copies start empty, so copies left by
    // earlier cases cannot spoil the count of one.
    WorldScope world;
    const std::string path = hive_path(c.hive_name);
    write_file(path, c.text);

    // The user hive's key is spelled "Software" and the machine's "SOFTWARE". It is expected even
    // from garbage or an empty file.
    const char* software = c.root == HKEY_CURRENT_USER ? "Software" : "SOFTWARE";
    EXPECT_TRUE(key_exists(c.root, software)) << "every hive has its software key";
    EXPECT_EQ(text_of(c.root, "Software\\Tarvel", "Autobind Mode"), c.autobind);
    EXPECT_EQ(text_of(c.root, "Software\\Tarvel\\Velbrin", "NRPN Compatibility"), c.nrpn);
    EXPECT_EQ(text_of(c.root, "Software\\Tarvel\\Velbrin", "Keep"), c.keep);

    // A write goes on from what was read, and never over the damaged file.
    HKEY key = nullptr;
    // The write after reading shows damage does not block writing, and the Keep read after it
    // shows the write kept what had been read.
    ASSERT_EQ(RegCreateKeyExA(c.root, "Software\\Tarvel", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size 2 counts the NUL that ends "1".
    ASSERT_EQ(RegSetValueExA(key, "Later", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(text_of(c.root, "Software\\Tarvel", "Later"), "1");
    EXPECT_EQ(text_of(c.root, "Software\\Tarvel\\Velbrin", "Keep"), c.keep);

    // The copies are listed after the write, so the count also shows the write added no copy of
    // its own.
    const std::vector<fs::path> copies = damaged_copies(c.hive_name);
    if (c.kept_aside) {
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_EQ(file_text(copies[0]), c.text) << "the damaged file is kept as it was";
    } else {
      EXPECT_TRUE(copies.empty());
    }
    // What stands in the hive file now reads whole: nothing more is set aside.
    EXPECT_EQ(file_text(path).rfind("VELBRIN REGISTRY HIVE 1\n", 0), 0u);
    // Writing the file back unchanged and reading it again must not set anything more aside. The
    // count stays at 1 or 0.
    write_file(path, file_text(path));
    EXPECT_TRUE(key_exists(c.root, software));
    EXPECT_EQ(damaged_copies(c.hive_name).size(), copies.size());
  }
}

// Two damages one after the other: each damaged file is kept under a name of
// its own.
TEST(RegistryHive, EachDamagedFileIsKeptUnderItsOwnName) {
  WorldScope world;
  const std::string path = hive_path("HKEY_CURRENT_USER");
  write_file(path, "first damage");
  EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, "Software"));
  // A second, different damage must get its own copy and not replace the first.
  write_file(path, "second damage, longer");
  EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, "Software"));
  std::vector<std::string> kept;
  for (const fs::path& copy : damaged_copies("HKEY_CURRENT_USER")) kept.push_back(file_text(copy));
  // Sorting makes the comparison independent of the order in which the copies are listed.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first damage", "second damage, longer"}));
}

// What the stand-in says about a damaged file, on the debugger output.
TEST(RegistryHive, SettingAsideIsReported) {
  WorldScope world;
  std::string said;
  // The read of Software comes between setting and clearing the sink, so anything reported while
  // the damaged file is read is collected in `said`.
  win32test::set_debug_sink([&said](const std::string& text) { said += text; });
  write_file(hive_path("HKEY_CURRENT_USER"), "not a hive");
  EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, "Software"));
  win32test::set_debug_sink(nullptr);
  // Only fragments are compared; whatever follows ".damaged-" in the copy's name is not checked.
  EXPECT_NE(said.find("HKEY_CURRENT_USER.hive was damaged; kept as "), std::string::npos) << said;
  EXPECT_NE(said.find(".damaged-"), std::string::npos) << said;
}

}  // namespace
