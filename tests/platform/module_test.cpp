#include <dlfcn.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <win32_testing.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef FIXTURE_DIR
#define FIXTURE_DIR ""
#endif

namespace {

std::vector<unsigned char> fixture_bytes() {
  std::ifstream in(std::string(FIXTURE_DIR) + "/bytes.bin", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Resources, FoundInTheExecutableByTypeAndNameInAnyCase) {
  const auto expected = fixture_bytes();
  ASSERT_FALSE(expected.empty());
  for (const char* name : {"KNOB_STRIP", "knob_strip", "Knob_Strip"}) {
    for (const char* type : {"APIC", "apic"}) {
      HRSRC found = FindResourceA(nullptr, name, type);
      ASSERT_NE(found, nullptr) << name << " " << type;
      ASSERT_EQ(SizeofResource(nullptr, found), expected.size());
      auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found)));
      EXPECT_EQ(std::memcmp(data, expected.data(), expected.size()), 0);
    }
  }
  HRSRC script = FindResourceW(GetModuleHandleW(nullptr), u"Script.JS", MAKEINTRESOURCEW(10));
  ASSERT_NE(script, nullptr);
  auto* text = static_cast<const char*>(LockResource(LoadResource(nullptr, script)));
  EXPECT_EQ(std::string(text, SizeofResource(nullptr, script)), "nuv.console.log(\"hi\");\n");
  EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCEA(7), RT_RCDATA), nullptr);

  EXPECT_EQ(FindResourceA(nullptr, "missing", "APIC"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceA(nullptr, "KNOB_STRIP", "NOPE"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

BOOL CALLBACK collect(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  auto* names = reinterpret_cast<std::vector<std::string>*>(param);
  names->push_back(IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : name);
  return TRUE;
}

TEST(Resources, EnumeratedByTypeWithUpperCaseNames) {
  std::vector<std::string> names;
  ASSERT_TRUE(EnumResourceNamesA(nullptr, RT_RCDATA, collect, reinterpret_cast<LONG_PTR>(&names)));
  EXPECT_EQ(names, (std::vector<std::string>{"SCRIPT.JS", "#7"}));
}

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

TEST(Module, ExecutableFileNameInWindowsForm) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  ASSERT_GT(n, 3u);
  EXPECT_EQ(std::string(path).rfind("Z:\\", 0), 0u);
  EXPECT_NE(std::string(path).find("test_platform"), std::string::npos);
  char tiny[4];
  EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, 4), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(tiny), "Z:\\");
}

}  // namespace
