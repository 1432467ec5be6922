// The plug-in's registry list over the registry stand-in: the chain of keys
// below the current user's software key, the value limits, and hives shared
// between processes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fresh_world.h"
#include "sys/PersistentKeyList.h"
#include "win32_testing.h"
#include "win32_testing_registry.h"

namespace {

using PersistentKeyList = FreshWorld;
using RegistryStandIn = FreshWorld;

// Returns an empty list when the path cannot be opened. Enumeration stops at the first code that
// is not success, and each name is taken with the length the call reports.
std::vector<std::string> subkeys_of(HKEY root, const char* path) {
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD size = sizeof(name);
    if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  RegCloseKey(key);
  return names;
}

// Drops one trailing zero byte if the value has one. When error is given, it receives the open's
// result, or the query's if the open succeeded.
std::string query_text(HKEY root, const char* path, const char* name, LONG* error = nullptr) {
  HKEY key = nullptr;
  LONG result = RegOpenKeyExA(root, path, 0, KEY_READ, &key);
  std::string text;
  if (result == ERROR_SUCCESS) {
    char buffer[4096];
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    if (result == ERROR_SUCCESS) text.assign(buffer, size > 0 && buffer[size - 1] == '\0' ? size - 1 : size);
    RegCloseKey(key);
  }
  if (error != nullptr) *error = result;
  return text;
}

// Returns the constructor's exception message, or an empty text when the list was built.
std::string what_of(const std::string& path, bool create) {
  try {
    sys::PersistentKeyList list(path, create);
    return "";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

// An empty path and a path of only slashes both address the software key itself and create no
// subkey. Empty parts are skipped, so "A//B/" becomes the chain A then B.
TEST_F(PersistentKeyList, PathPartsBelowSoftware) {
  {
    sys::PersistentKeyList list("", true);
    EXPECT_EQ(list.set_value("AtRoot", "1"), 0);
  }
  {
    sys::PersistentKeyList list("///", true);
    EXPECT_EQ(list.set_value("AtRootToo", "2"), 0);
  }
  EXPECT_EQ(query_text(HKEY_CURRENT_USER, "Software", "AtRoot"), "1");
  EXPECT_EQ(query_text(HKEY_CURRENT_USER, "Software", "AtRootToo"), "2");
  EXPECT_TRUE(subkeys_of(HKEY_CURRENT_USER, "Software").empty());

  {
    sys::PersistentKeyList list("A//B/", true);
    EXPECT_EQ(list.set_value("v", "x"), 0);
  }
  EXPECT_EQ(subkeys_of(HKEY_CURRENT_USER, "Software"), std::vector<std::string>{"A"});
  EXPECT_EQ(subkeys_of(HKEY_CURRENT_USER, "Software\\A"), std::vector<std::string>{"B"});
  EXPECT_EQ(query_text(HKEY_CURRENT_USER, "Software\\A\\B", "v"), "x");
  // Destroying the list must leave no key of the chain open.
  EXPECT_EQ(win32test::open_registry_key_count(), 0) << "every key of the chain is closed";
}

TEST_F(PersistentKeyList, OpeningAndCreating) {
  {
    sys::PersistentKeyList list("Tarvel/Velbrin/Autoload", true);
    EXPECT_EQ(list.set_value("LatestConfigAutoload", "1"), 0);
  }
  // A snapshot of the hive file, taken after the first write, against which the reopening below is
  // compared.
  const std::string hive = win32test::registry_folder() + "/HKEY_CURRENT_USER.hive";
  std::ifstream before_file(hive);
  std::stringstream before;
  before << before_file.rdbuf();
  ASSERT_FALSE(before.str().empty()) << hive;

  // An existing chain opens unchanged, whatever the case of its names.
  {
    // Key and value names match without regard to case.
    sys::PersistentKeyList list("TARVEL/velbrin/Autoload", false);
    std::string flag;
    EXPECT_EQ(list.get_value("latestconfigautoload", flag), 0);
    EXPECT_EQ(flag, "1");
  }
  {
    sys::PersistentKeyList list("Tarvel/Velbrin/Autoload", true);
  }
  std::ifstream after_file(hive);
  std::stringstream after;
  after << after_file.rdbuf();
  // Reopening an existing chain, even with create set, leaves the hive file byte for byte as it
  // was.
  EXPECT_EQ(before.str(), after.str());
  EXPECT_EQ(subkeys_of(HKEY_CURRENT_USER, "Software"), std::vector<std::string>{"Tarvel"});

  // A missing part with create unset throws "Cannot open path", and the keys opened before that
  // part are closed.
  EXPECT_EQ(what_of("Tarvel/Missing/Deeper", false), "sys::PersistentKeyList::PersistentKeyList () : Cannot open path.");
  EXPECT_EQ(win32test::open_registry_key_count(), 0) << "keys opened before the failing part are closed";

  win32test::inject_failure("RegCreateKeyExA", ERROR_ACCESS_DENIED);
  // When creating a key fails, the message is "Cannot create path" instead.
  EXPECT_EQ(what_of("Tarvel/Other", true), "sys::PersistentKeyList::PersistentKeyList () : Cannot create path.");
  EXPECT_EQ(win32test::open_registry_key_count(), 0);

  // Without the current user's software key nothing opens, and it is not created.
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tarvel\\Velbrin\\Autoload"), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tarvel\\Velbrin"), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tarvel"), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software"), ERROR_SUCCESS);
  // Once the software key is gone, even create set throws "Cannot open path" and no key appears
  // under the user root.
  EXPECT_EQ(what_of("Tarvel", true), "sys::PersistentKeyList::PersistentKeyList () : Cannot open path.");
  EXPECT_TRUE(subkeys_of(HKEY_CURRENT_USER, "").empty());
}

TEST_F(PersistentKeyList, ValueLimits) {
  sys::PersistentKeyList list("Tarvel/Limits", true);
  std::string back = "previous";
  // A failed get returns -1 and clears the output text.
  EXPECT_EQ(list.get_value("missing", back), -1);
  EXPECT_EQ(back, "");

  const std::string text1022(1022, 'a');
  EXPECT_EQ(list.set_value("v1022", text1022), 0);
  EXPECT_EQ(list.get_value("v1022", back), 0);
  EXPECT_EQ(back, text1022);

  // A 1023-character value is written, but get_value refuses it and clears the output, while a raw
  // query still sees all 1023 characters. 1022 is therefore the longest text that round-trips.
  EXPECT_EQ(list.set_value("v1023", std::string(1023, 'b')), 0);
  back = "previous";
  EXPECT_EQ(list.get_value("v1023", back), -1);
  EXPECT_EQ(back, "");
  EXPECT_EQ(query_text(HKEY_CURRENT_USER, "Software\\Tarvel\\Limits", "v1023"), std::string(1023, 'b'));

  // 1024 characters are refused by set_value and never stored, and a text holding a zero byte is
  // refused as well.
  EXPECT_EQ(list.set_value("v1024", std::string(1024, 'c')), -1);
  LONG error = 0;
  query_text(HKEY_CURRENT_USER, "Software\\Tarvel\\Limits", "v1024", &error);
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(list.set_value("nul", std::string("a\0b", 3)), -1);
  EXPECT_EQ(list.set_value("empty", ""), 0);
  EXPECT_EQ(list.get_value("empty", back), 0);
  EXPECT_EQ(back, "");

  // The registry type is not looked at: a number reads as its bytes up to the first zero.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tarvel\\Limits", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const DWORD number = 0x00434241;
  ASSERT_EQ(RegSetValueExA(key, "number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number)),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(list.get_value("number", back), 0);
  // The expected "ABC" is the stored value's leading bytes, cut at its first zero byte.
  EXPECT_EQ(back, "ABC");

  // An injected write failure gives -1, and no value of that name exists afterwards.
  win32test::inject_failure("RegSetValueExA", ERROR_ACCESS_DENIED);
  EXPECT_EQ(list.set_value("refused", "x"), -1);
  EXPECT_EQ(list.get_value("refused", back), -1);
}

TEST_F(RegistryStandIn, KeysAndValues) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Maker\\Product", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));

  const BYTE blob[] = {0, 1, 2, 0xFF, '\n', '%'};
  const DWORD number = 42;
  // Each text value's size counts its terminating zero, so "hello" takes 6 bytes. A null value
  // name sets the key's default value.
  ASSERT_EQ(RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof(blob)), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("default"), 8), ERROR_SUCCESS);
  RegCloseKey(key);

  HKEY again = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\maker\\PRODUCT\\", 0, nullptr, 0, KEY_READ, nullptr, &again,
                            &disposition),
            ERROR_SUCCESS);
  // Reopening is case-insensitive and accepts a trailing backslash, and the disposition reports
  // the existing key.
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  DWORD type = 0;
  BYTE data[16];
  DWORD size = sizeof(data);
  ASSERT_EQ(RegQueryValueExA(again, "blob", nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), std::string(reinterpret_cast<const char*>(blob), 6));
  size = sizeof(data);
  ASSERT_EQ(RegQueryValueExA(again, "NUMBER", nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(*reinterpret_cast<DWORD*>(data), 42u);
  // A buffer too small gives ERROR_MORE_DATA and sets size to the 6 bytes needed. With no data
  // buffer the call only reports the size.
  size = 3;
  EXPECT_EQ(RegQueryValueExA(again, "Text", nullptr, &type, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  size = 0;
  EXPECT_EQ(RegQueryValueExA(again, "Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  // The default value is read with an empty name.
  EXPECT_EQ(query_text(HKEY_CURRENT_USER, "Software\\Maker\\Product", ""), "default");
  EXPECT_EQ(RegQueryValueExA(again, "Absent", nullptr, nullptr, data, &size), ERROR_FILE_NOT_FOUND);
  // A key opened with only KEY_READ refuses writes.
  EXPECT_EQ(RegSetValueExA(again, "ReadOnly", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_ACCESS_DENIED);

  // Values enumerate in creation order, with the case they were created with.
  std::vector<std::string> values;
  for (DWORD i = 0;; ++i) {
    char name[64];
    DWORD length = sizeof(name);
    if (RegEnumValueA(again, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    values.emplace_back(name, length);
  }
  // Values come back in creation order, the default value last under its empty name. A name buffer
  // too small for "Text" gives ERROR_MORE_DATA.
  EXPECT_EQ(values, (std::vector<std::string>{"Text", "Blob", "Number", ""}));
  char tiny[2];
  DWORD tiny_size = sizeof(tiny);
  EXPECT_EQ(RegEnumValueA(again, 0, tiny, &tiny_size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  RegCloseKey(again);

  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Maker\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);

  // Subkeys enumerate sorted without regard to case; a key with subkeys is not deleted.
  for (const char* name : {"zeta", "Alpha", "beta"}) {
    HKEY sub = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (std::string("Software\\Maker\\") + name).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(sub);
  }
  // Subkeys come back sorted without regard to case: "Alpha", "beta", "Product", "zeta".
  EXPECT_EQ(subkeys_of(HKEY_CURRENT_USER, "Software\\Maker"),
            (std::vector<std::string>{"Alpha", "beta", "Product", "zeta"}));
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Maker"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Maker\\Missing"), ERROR_FILE_NOT_FOUND);

  HKEY doomed = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Maker\\zeta", 0, KEY_ALL_ACCESS, &doomed), ERROR_SUCCESS);
  // The delete matches "ZETA" to "zeta". The handle that is still open then fails its write with
  // ERROR_KEY_DELETED.
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Maker\\ZETA"), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(doomed, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_KEY_DELETED);
  RegCloseKey(doomed);

  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Maker\\Product", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // Value deletion also ignores case, and a second delete finds nothing.
  EXPECT_EQ(RegDeleteValueA(key, "text"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "text"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  EXPECT_EQ(win32test::open_registry_key_count(), 0);
}

TEST_F(RegistryStandIn, HivesAreSeparateFiles) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvel\\Velbrin", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Where", 0, REG_SZ, reinterpret_cast<const BYTE*>("machine"), 8), ERROR_SUCCESS);
  RegCloseKey(key);
  LONG error = 0;
  // A value written under the local machine hive is not visible under the current user.
  query_text(HKEY_CURRENT_USER, "Software\\Tarvel\\Velbrin", "Where", &error);
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(query_text(HKEY_LOCAL_MACHINE, "Software\\Tarvel\\Velbrin", "Where"), "machine");

  const std::string folder = win32test::registry_folder();
  // The hives live as files in the registry folder of the current world.
  EXPECT_EQ(folder, win32test::world_folder() + "/registry");
  EXPECT_EQ(access((folder + "/HKEY_LOCAL_MACHINE.hive").c_str(), R_OK), 0);
}

// Two processes write into the same key at once; a third reads what both wrote.
TEST_F(RegistryStandIn, ProcessesShareTheHive) {
  constexpr int kValues = 150;
  // Each value opens a fresh list, so every write goes through its own open and close of the key.
  // The helper stops at the first failed set.
  auto write_values = [](const char* prefix) {
    for (int i = 0; i < kValues; ++i) {
      sys::PersistentKeyList list("Tarvel/Shared", true);
      if (list.set_value(prefix + std::to_string(i), std::to_string(i)) != 0) return false;
    }
    return true;
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit with a status, so it runs none of the test framework's exit
  // work.
  if (child == 0) _exit(write_values("child") ? 0 : 1);
  const bool parent_ok = write_values("parent");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(parent_ok);

  // The reader is a third process, forked after both writers finished. It must find all 300 values
  // with their texts, and reports through its exit status.
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    sys::PersistentKeyList list("Tarvel/Shared", false);
    int found = 0;
    for (int i = 0; i < kValues; ++i) {
      std::string value;
      if (list.get_value("child" + std::to_string(i), value) == 0 && value == std::to_string(i)) ++found;
      if (list.get_value("parent" + std::to_string(i), value) == 0 && value == std::to_string(i)) ++found;
    }
    _exit(found == 2 * kValues ? 0 : 1);
  }
  ASSERT_EQ(waitpid(reader, &status, 0), reader);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a value written by one process was lost or not seen by another";
}

TEST_F(RegistryStandIn, ABrokenHiveFileIsNoCrash) {
  const std::string folder = win32test::registry_folder();
  {
    sys::PersistentKeyList list("Tarvel", true);
  }
  // The hive file is overwritten with malformed and oversized entries ahead of a well-formed "ok"
  // entry. Reading must not crash and must still find "yes".
  std::ofstream(folder + "/HKEY_CURRENT_USER.hive", std::ios::binary | std::ios::trunc)
      << "VELBRIN REGISTRY HIVE 1\n[Software\\Tarvel]\n=\n%=1:\nx=abc:1\n[Software\\\\x]\nv=1:%zz%4\n"
      << "[" << std::string(300, 'k') << "]\nw=1:1\n[Software\\Tarvel]\nok=1:yes%00\n";
  sys::PersistentKeyList list("Tarvel", false);
  std::string value;
  EXPECT_EQ(list.get_value("ok", value), 0);
  EXPECT_EQ(value, "yes");
}

}  // namespace
