/*
 * Checks resource lookup and module file names. Resources are found in the executable by type and
 * name in any letter case, enumerated with upper-case names, and found inside a library opened
 * with dlopen whose exported `main` fills a ModuleReport. Module file names come back in a Windows
 * form that starts with "Z:\". fixture_bytes supplies the expected payload for both the executable
 * and the library, and module_name_from copies the test library into a chosen folder and returns
 * what its `main` wrote as the path.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <win32_testing.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef FIXTURE_DIR
// An empty FIXTURE_DIR makes the path "/bytes.bin"; the first test's non-empty assertion then
// fails instead of comparing against nothing.
#define FIXTURE_DIR ""
#endif

namespace {

std::vector<unsigned char> fixture_bytes() {
  std::ifstream in(std::string(FIXTURE_DIR) + "/bytes.bin", std::ios::binary);
  // Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Resources, FoundInTheExecutableByTypeAndNameInAnyCase) {
  const auto expected = fixture_bytes();
  ASSERT_FALSE(expected.empty());
  // Three spellings of the name times two of the type make six lookups, and each must give the
  // same size and bytes.
  for (const char* name : {"KNOB_STRIP", "knob_strip", "Knob_Strip"}) {
    for (const char* type : {"APIC", "apic"}) {
      HRSRC found = FindResourceA(nullptr, name, type);
      ASSERT_NE(found, nullptr) << name << " " << type;
      ASSERT_EQ(SizeofResource(nullptr, found), expected.size());
      auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found)));
      EXPECT_EQ(std::memcmp(data, expected.data(), expected.size()), 0);
    }
  }
  // Type 10 is RT_RCDATA; the name is given in mixed case here, and enumeration later reports it
  // as "SCRIPT.JS".
  HRSRC script = FindResourceW(GetModuleHandleW(nullptr), u"Script.JS", MAKEINTRESOURCEW(10));
  ASSERT_NE(script, nullptr);
  // The resource text has no terminating NUL, so its length comes from SizeofResource.
  auto* text = static_cast<const char*>(LockResource(LoadResource(nullptr, script)));
  EXPECT_EQ(std::string(text, SizeofResource(nullptr, script)), "nuv.console.log(\"hi\");\n");
  EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCEA(7), RT_RCDATA), nullptr);

  EXPECT_EQ(FindResourceA(nullptr, "missing", "APIC"), nullptr);
  // The error code tells a missing name (this call) from a missing type (the next call).
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceA(nullptr, "KNOB_STRIP", "NOPE"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

BOOL CALLBACK collect(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  auto* names = reinterpret_cast<std::vector<std::string>*>(param);
  // Integer identifiers are recorded as "#" and their number, so identifier 7 becomes "#7".
  names->push_back(IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : name);
  return TRUE;
}

TEST(Resources, EnumeratedByTypeWithUpperCaseNames) {
  std::vector<std::string> names;
  ASSERT_TRUE(EnumResourceNamesA(nullptr, RT_RCDATA, collect, reinterpret_cast<LONG_PTR>(&names)));
  // Named resources are expected before numbered ones.
  EXPECT_EQ(names, (std::vector<std::string>{"SCRIPT.JS", "#7"}));
}

// Filled by the library's `main` through the pointer it is given, so this layout and the library's
// must agree.
struct ModuleReport {
  bool attached;
  const void* data;
  DWORD size;
  char path[MAX_PATH];
};

TEST(Resources, FoundInsideALoadedLibraryThroughItsModuleHandle) {
  void* library = dlopen(TEST_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<void* (*)(void*)>(dlsym(library, "main"));
  ASSERT_NE(entry, nullptr);
  ModuleReport report{};
  entry(&report);
  // `attached` must already be true when `main` runs, so the library's entry hook ran during
  // dlopen.
  EXPECT_TRUE(report.attached) << "the library's entry hook ran at load";
  const auto expected = fixture_bytes();
  ASSERT_EQ(report.size, expected.size());
  EXPECT_EQ(std::memcmp(report.data, expected.data(), expected.size()), 0);
  std::string path = report.path;
  EXPECT_EQ(path.rfind("Z:\\", 0), 0u) << path;
  EXPECT_NE(path.find("test_platform_module"), std::string::npos) << path;
  // Only `main` is exported.
  EXPECT_EQ(dlsym(library, "DllMain"), nullptr);
  EXPECT_EQ(dlsym(library, "FindResourceA"), nullptr);
  dlclose(library);
}

// The library loaded from a copy at `folder`; what its own GetModuleFileNameA
// answered, and the error it left.
struct Answered {
  std::string path;
  bool loaded = false;
};
// Each folder gets its own copy of the library. `loaded` stays false when dlopen fails or `main`
// is not exported.
Answered module_name_from(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path copy = folder / "module.so";
  std::filesystem::copy_file(TEST_MODULE_PATH, copy, std::filesystem::copy_options::overwrite_existing);
  Answered answered;
  void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return answered;
  auto entry = reinterpret_cast<void* (*)(void*)>(dlsym(library, "main"));
  ModuleReport report{};
  // The sentinel stays in `path` if `main` never writes it.
  std::strcpy(report.path, "untouched");
  if (entry) entry(&report);
  answered.loaded = entry != nullptr;
  // The path is copied before dlclose, so nothing read from the report outlives the library.
  answered.path = report.path;
  dlclose(library);
  return answered;
}

// A library installed in a folder whose name the Windows form cannot carry
// back (a backslash separates there; a name that is not UTF-8 would become
// another name) has no file name, rather than that of another file in the
// folder the form names (here a/b, which exists).
TEST(Module, AFileNameTheWindowsFormCannotCarryIsNone) {
  // An empty world folder falls back to the system temporary folder.
  const std::string world = win32test::world_folder();
  const std::filesystem::path base =
      std::filesystem::path(world.empty() ? std::filesystem::temp_directory_path().string() : world) /
      "module_names";
  // a/b exists so that a Windows form naming it could point at a real folder.
  std::filesystem::create_directories(base / "a" / "b");
  const struct {
    const char* folder;
    const char* expected;  // after the base's Windows form; "" for none
  } cases[] = {
      {"a\\b", ""},
      {"B\xE4nke", ""},
      {"B\u00e4nke", "\\B\u00e4nke\\module.so"},
      {"a/b", "\\a\\b\\module.so"},
  };
  // Prefixes "Z:" and turns each '/' into '\'; for example, /tmp/module_names becomes
  // Z:\tmp\module_names.
  std::string base_windows = "Z:";
  for (char c : base.string()) base_windows += c == '/' ? '\\' : c;
  for (const auto& c : cases) {
    const Answered answered = module_name_from(base / c.folder);
    ASSERT_TRUE(answered.loaded) << c.folder;
    EXPECT_EQ(answered.path, std::string(c.expected).empty() ? "" : base_windows + c.expected) << c.folder;
  }
  std::filesystem::remove_all(base);
}

TEST(Module, ExecutableFileNameInWindowsForm) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  ASSERT_GT(n, 3u);
  EXPECT_EQ(std::string(path).rfind("Z:\\", 0), 0u);
  EXPECT_NE(std::string(path).find("test_platform"), std::string::npos);
  char tiny[4];
  // "Z:\" takes three characters plus the NUL. The call returns the buffer size 4 and sets
  // ERROR_INSUFFICIENT_BUFFER, while leaving a terminated "Z:\".
  EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, 4), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(tiny), "Z:\\");
}

}  // namespace
