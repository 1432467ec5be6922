// Registry key lists of the installer: escaped text values of one product in
// the current user's hive, with the local machine's hive as the fallback.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "nuv/sys/PersistentKeyList.h"

namespace {

using nuv::sys::PersistentKeyList;

// The raw text of a value, or "<none>".
std::string raw_value(HKEY hive, const std::string& key, const std::string& name) {
  HKEY opened;
  if (RegOpenKeyExA(hive, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return "<none>";
  char data[8192];
  DWORD size = sizeof data;
  LONG result = RegQueryValueExA(opened, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(opened);
  return result == ERROR_SUCCESS ? std::string(data) : "<none>";
}

// Creates the key together with any missing parents, then stores value as REG_SZ. The length is
// size + 1 so the terminating null is stored too. A failing ASSERT returns from this helper only.
void set_raw(HKEY hive, const std::string& key, const std::string& name, const std::string& value) {
  HKEY created;
  ASSERT_EQ(RegCreateKeyExA(hive, key.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &created, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(created, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(created);
}

bool key_exists(HKEY hive, const std::string& key) {
  HKEY opened;
  if (RegOpenKeyExA(hive, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

// Deletes depth first, because RegDeleteKeyA removes only keys without subkeys. Index 0 is always
// enumerated because each child is gone before the next enumeration. A key that cannot be opened
// is left alone.
void delete_key(HKEY hive, const std::string& key) {
  HKEY opened;
  if (RegOpenKeyExA(hive, key.c_str(), 0, KEY_READ | KEY_WRITE, &opened) != ERROR_SUCCESS) return;
  for (;;) {
    char name[1024];
    DWORD length = sizeof name;
    if (RegEnumKeyExA(opened, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    delete_key(hive, key + "\\" + name);
  }
  RegCloseKey(opened);
  RegDeleteKeyA(hive, key.c_str());
}

// Each test starts from empty "SOFTWARE" keys in both hives.
class RegistryKeyList : public testing::Test {
 protected:
  // Both hives end up with an empty SOFTWARE key that holds only a marker value, so no maker key
  // from an earlier test remains.
  void SetUp() override {
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      delete_key(hive, "SOFTWARE");
      set_raw(hive, "SOFTWARE", "marker", "1");
    }
  }
};

TEST_F(RegistryKeyList, InstallLocationWrittenForTheUserAndReadBackWithTheMachineAsFallback) {
  const char* name = "VST Install Location 64";
  const std::string folder = "C:\\Program Files\\Caf\xC3\xA9 Plugins";
  {
    // Each list lives in its own block, so it is destroyed before the hive is inspected.
    PersistentKeyList list("Tarvel", "Velbrin", false);
    // With true the key may be made. With false a missing key gives Err_OPEN_KEY, as
    // NothingToOpenIsAWarning shows.
    EXPECT_EQ(list.change_dir("", true), 0);
    EXPECT_EQ(list.write_string(name, folder.c_str()), 0);
  }
  // Stored escaped, in the user's hive only.
  EXPECT_EQ(raw_value(HKEY_CURRENT_USER, "SOFTWARE\\Tarvel\\Velbrin", name),
            "C:\\\\Program Files\\\\Caf\\xC3\\xA9 Plugins");
  // Writing never touches the machine hive.
  EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvel"));
  {
    PersistentKeyList list("Tarvel", "Velbrin", false);
    list.change_dir("", false);
    std::string value;
    EXPECT_EQ(list.read_string(name, value), 0);
    // read_string undoes the escaping, giving back the exact bytes written.
    EXPECT_EQ(value, folder);
  }

  // Only in the machine's hive: read from there.
  set_raw(HKEY_LOCAL_MACHINE, "SOFTWARE\\TARVEL\\VELBRIN", name, "D:\\\\Machine");
  // With the user's key gone, only the upper-case machine key holds the value; keys are matched
  // whatever their case.
  delete_key(HKEY_CURRENT_USER, "SOFTWARE\\Tarvel");
  {
    nuv_test::LogCapture log;
    PersistentKeyList list("Tarvel", "Velbrin", false);
    list.change_dir("", false);
    std::string value;
    EXPECT_EQ(list.read_string(name, value), 0);
    // The doubled backslash in the raw value reads back as one.
    EXPECT_EQ(value, "D:\\Machine");
  }
  // In both: the user's wins.
  {
    PersistentKeyList list("Tarvel", "Velbrin", false);
    list.change_dir("", true);
    EXPECT_EQ(list.write_string(name, "E:\\User"), 0);
    std::string value;
    EXPECT_EQ(list.read_string(name, value), 0);
    EXPECT_EQ(value, "E:\\User");
  }
  // The user-side write left the machine's value as it was.
  EXPECT_EQ(raw_value(HKEY_LOCAL_MACHINE, "SOFTWARE\\TARVEL\\VELBRIN", name), "D:\\\\Machine");
  // In neither: -2969 and the value untouched.
  {
    PersistentKeyList list("Tarvel", "Velbrin", false);
    list.change_dir("", false);
    std::string value = "default";
    // A name present in neither hive returns Err_READ_VALUE without assigning to value.
    EXPECT_EQ(list.read_string("VST Install Location", value), PersistentKeyList::Err_READ_VALUE);
    EXPECT_EQ(value, "default");
  }
}

TEST_F(RegistryKeyList, ExistingKeysFoundByTheirNormalisedName) {
  struct Case {
    const char* existing;  // a maker's key already in the user's hive
    bool matches;
  };
  // Matching compares normalised names. Dropping spaces, dots and digits turns TARVEL, Tar vel,
  // Tarvel2 and T.a.r.v.e.l into tarvel. A hyphen is kept, and Tarvels stays longer, so those two
  // miss.
  const Case cases[] = {
      {"TARVEL", true}, {"Tar vel", true}, {"Tarvel2", true}, {"T.a.r.v.e.l", true}, {"Tar-vel", false},
      {"Tarvels", false},
  };
  for (const Case& c : cases) {
    const std::string existing = std::string("SOFTWARE\\") + c.existing;
    // The product key already exists in upper case under the existing maker key.
    set_raw(HKEY_CURRENT_USER, existing + "\\VELBRIN 2", "marker", "1");
    {
      PersistentKeyList list("Tarvel", "Velbrin 2", false);
      list.change_dir("", true);
      EXPECT_EQ(list.write_string("v", "x"), 0) << c.existing;
    }
    // On a match the write goes into the existing keys; otherwise new keys are made with the names
    // as passed.
    const std::string used = c.matches ? existing + "\\VELBRIN 2" : "SOFTWARE\\Tarvel\\Velbrin 2";
    EXPECT_EQ(raw_value(HKEY_CURRENT_USER, used, "v"), "x") << c.existing;
    delete_key(HKEY_CURRENT_USER, existing);
    delete_key(HKEY_CURRENT_USER, "SOFTWARE\\Tarvel");
  }

  // Skipping the match in the user's hive uses the names as passed there.
  set_raw(HKEY_CURRENT_USER, "SOFTWARE\\Tar vel\\Velbrin", "marker", "1");
  {
    // The third argument set to true skips matching in the user's hive, so "Tar vel" is ignored
    // and Tarvel\Velbrin is created.
    PersistentKeyList list("Tarvel", "Velbrin", true);
    list.change_dir("", true);
    EXPECT_EQ(list.write_string("v", "y"), 0);
  }
  EXPECT_EQ(raw_value(HKEY_CURRENT_USER, "SOFTWARE\\Tarvel\\Velbrin", "v"), "y");
  // A name of no letters matches no key.
  set_raw(HKEY_CURRENT_USER, "SOFTWARE\\123", "marker", "1");
  {
    // Both "2024" and "123" normalise to the empty string, and an empty normal form never matches,
    // so a new key is created.
    PersistentKeyList list("2024", "Velbrin", false);
    list.change_dir("", true);
    EXPECT_EQ(list.write_string("v", "z"), 0);
  }
  EXPECT_EQ(raw_value(HKEY_CURRENT_USER, "SOFTWARE\\2024\\Velbrin", "v"), "z");
  EXPECT_EQ(raw_value(HKEY_CURRENT_USER, "SOFTWARE\\123\\Velbrin", "v"), "<none>");
}

TEST_F(RegistryKeyList, NameRules) {
  struct Normal {
    const char* name;
    const char* normal;
  };
  const Normal normals[] = {{"Tarvel", "tarvel"}, {"TAR vel 2", "tarvel"}, {"Tar-vel", "tar-vel"},
                            {"Caf\xC3\xA9", "caf"}, {"1234", ""}, {"", ""}};
  // Normalising lower-cases ASCII letters, keeps hyphens and drops spaces, digits and bytes of
  // 0x80 or above.
  for (const Normal& n : normals) EXPECT_EQ(nuv::sys::normalize_key_name(n.name), n.normal) << n.name;

  struct Root {
    const char* name;
    bool valid;
  };
  // A root name needs a non-digit character and may not contain slashes, backslashes, wildcards or
  // tabs. Bytes of 0x80 or above are allowed.
  const Root roots[] = {{"Tarvel", true}, {"-", true}, {"42", false}, {"", false}, {"a/b", false},
                        {"a\\b", false}, {"a?", false}, {"a*", false}, {"a\tb", false}, {"Caf\xC3\xA9", true}};
  for (const Root& r : roots) EXPECT_EQ(nuv::sys::is_root_name_valid(r.name), r.valid) << r.name;

  PersistentKeyList list("Tarvel", "Rules", false);
  nuv_test::LogCapture log;
  // The empty path is the root. A leading or trailing slash or a tab is refused, and each refusal
  // logs once, three in all.
  EXPECT_TRUE(list.is_absolute_path_syntax_valid(""));
  EXPECT_TRUE(list.is_absolute_path_syntax_valid("a/b c/d"));
  EXPECT_FALSE(list.is_absolute_path_syntax_valid("/a"));
  EXPECT_FALSE(list.is_absolute_path_syntax_valid("a/"));
  EXPECT_FALSE(list.is_absolute_path_syntax_valid("a\tb"));
  EXPECT_EQ(log.messages().size(), 3u);
  EXPECT_TRUE(list.is_name_syntax_valid("A name ~"));
  // Value names must be ASCII, unlike root names.
  EXPECT_FALSE(list.is_name_syntax_valid("caf\xC3\xA9"));
}

TEST_F(RegistryKeyList, ValueLengths) {
  PersistentKeyList list("Tarvel", "Lengths", false);
  list.change_dir("", true);
  const std::string longest(PersistentKeyList::MAX_VALUE_LEN, 'v');
  // Exactly MAX_VALUE_LEN characters is accepted and reads back whole; one more returns
  // Err_VALUE_TOO_LONG.
  EXPECT_EQ(list.write_string("longest", longest.c_str()), 0);
  std::string back;
  EXPECT_EQ(list.read_string("longest", back), 0);  // what is written can be read back
  EXPECT_EQ(back, longest);
  const std::string too_long(PersistentKeyList::MAX_VALUE_LEN + 1, 'v');
  EXPECT_EQ(list.write_string("too_long", too_long.c_str()), PersistentKeyList::Err_VALUE_TOO_LONG);
  // Escaping counts: 2048 backslashes take 4096 characters.
  EXPECT_EQ(list.write_string("slashes", std::string(2048, '\\').c_str()), PersistentKeyList::Err_VALUE_TOO_LONG);
  // A longer value stored by someone else cannot be read.
  set_raw(HKEY_CURRENT_USER, "SOFTWARE\\Tarvel\\Lengths", "foreign", std::string(4096, 'f'));
  std::string untouched = "kept";
  // A value longer than the reader accepts gives Err_READ_VALUE and leaves the output string
  // alone.
  EXPECT_EQ(list.read_string("foreign", untouched), PersistentKeyList::Err_READ_VALUE);
  EXPECT_EQ(untouched, "kept");
}

TEST_F(RegistryKeyList, DirectoriesListedErasedAndCleared) {
  set_raw(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvel\\Dirs\\machine_only", "m", "1");
  set_raw(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvel\\Dirs\\both", "m", "1");
  set_raw(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvel\\Dirs", "machine value", "1");
  PersistentKeyList list("Tarvel", "Dirs", false);
  EXPECT_EQ(list.change_dir("both", true), 0);
  EXPECT_EQ(list.write_string("u", "1"), 0);
  // Both levels of a/b are made in one call, and get_cur_dir returns the path as passed.
  EXPECT_EQ(list.change_dir("a/b", true), 0);
  EXPECT_EQ(list.get_cur_dir(), "a/b");
  EXPECT_EQ(list.write_string("deep", "1"), 0);
  EXPECT_EQ(list.change_dir("", false), 0);
  EXPECT_EQ(list.write_string("user value", "1"), 0);
  // The stale entry shows that listing replaces the vector's contents.
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(list.list_dirs(names), 0);
  // Subkeys of both hives are merged, sorted and listed once each, so "both" appears once.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "both", "machine_only"}));
  EXPECT_EQ(list.list_values(names), 0);
  // Value names are merged across the hives the same way.
  EXPECT_EQ(names, (std::vector<std::string>{"machine value", "user value"}));

  // The current directory and its ancestors stay.
  list.change_dir("a/b", false);
  // Erasing the current directory, in any case, or any of its ancestors, including the root,
  // returns Err_ERASE_DIR.
  EXPECT_EQ(list.erase_dir("a"), PersistentKeyList::Err_ERASE_DIR);
  EXPECT_EQ(list.erase_dir("A/B"), PersistentKeyList::Err_ERASE_DIR);
  EXPECT_EQ(list.erase_dir(""), PersistentKeyList::Err_ERASE_DIR);
  list.change_dir("ab", true);
  // With the current directory at ab, erasing a succeeds and ab remains, so ancestry is judged by
  // whole path parts, not by text prefix.
  EXPECT_EQ(list.erase_dir("a"), 0);
  EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, "SOFTWARE\\Tarvel\\Dirs\\a"));
  EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, "SOFTWARE\\Tarvel\\Dirs\\ab"));

  list.change_dir("", false);
  EXPECT_EQ(list.delete_value("user value"), 0);
  // Deleting a value that is already gone returns Err_DELETE_VALUE.
  EXPECT_EQ(list.delete_value("user value"), PersistentKeyList::Err_DELETE_VALUE);
  // clear_dir removes the user's subkeys below the current directory but keeps the directory's own
  // key.
  EXPECT_EQ(list.clear_dir(), 0);
  EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, "SOFTWARE\\Tarvel\\Dirs"));
  EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, "SOFTWARE\\Tarvel\\Dirs\\both"));
  EXPECT_EQ(list.list_dirs(names), 0);  // the machine's stay: the list never writes there
  EXPECT_EQ(names, (std::vector<std::string>{"both", "machine_only"}));
}

TEST_F(RegistryKeyList, NothingToOpenIsAWarning) {
  nuv_test::LogCapture log;
  PersistentKeyList list("Tarvel", "Nowhere", false);
  // The change fails with Err_OPEN_KEY, yet the current directory still becomes x.
  EXPECT_EQ(list.change_dir("x", false), PersistentKeyList::Err_OPEN_KEY);
  EXPECT_EQ(list.get_cur_dir(), "x");
  std::string value = "v";
  EXPECT_EQ(list.read_string("n", value), PersistentKeyList::Err_OPEN_KEY);
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(list.list_dirs(names), PersistentKeyList::Err_OPEN_KEY);
  // The vector is emptied even though listing failed.
  EXPECT_TRUE(names.empty());
  auto entries = log.take();
  // Each of the three failing calls logs one warning at level 3.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].level, 3);
  EXPECT_EQ(entries[0].message, "open_keys(): Cannot open registry key \"x\"");
}

}  // namespace
