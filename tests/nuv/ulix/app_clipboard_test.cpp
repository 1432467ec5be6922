// The application's clipboard through the stand-in's store, and the data
// that drops carry: file URLs made by the shell read back as files.
#include <windows.h>
#include <shlwapi.h>

#include <filesystem>
#include <fstream>

#include "app_test_util.h"
#include "nuv/sys/FileRefFactory.h"
#include "nuv/ulix/Application.h"
#include "nuv/ulix/Data.h"
#include "program_end.h"
#include "win32/user_input.h"
#include "win32_testing.h"
#include "win32_testing_desktop.h"

namespace {

using nuv::ulix::Application;
using nuv::ulix::Data;

// One item holding the text's bytes under TYPE_TEXT, without a terminator.
Data text_data(const std::string& text) {
  Data data;
  data.add_item()[Data::TYPE_TEXT] = Data::Bytes(text.begin(), text.end());
  return data;
}

// Each unit is stored low byte first, as CF_UNICODETEXT holds it, followed by a two-byte zero
// unless terminated is false.
std::vector<uint8_t> utf16_bytes(const std::u16string& text, bool terminated = true) {
  std::vector<uint8_t> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (terminated) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

class Clipboard : public ::testing::Test {
 protected:
  // blocks is the global memory count after clearing. TearDown clears again and compares, so any
  // block a test leaves allocated shows as a difference.
  void SetUp() override {
    win32test::clear_clipboard();
    blocks = win32test::global_memory_count();
  }
  void TearDown() override {
    win32test::clear_clipboard();
    EXPECT_EQ(win32test::global_memory_count(), blocks);
  }
  size_t blocks = 0;
  Application& app = Application::use_instance();
};

TEST_F(Clipboard, NonAsciiTextRoundTrip) {
  // The emoji takes two UTF-16 units, and the expected byte size counts every unit plus the
  // terminator, two bytes each. Reading back must give one item with the same UTF-8 bytes, and
  // get_clipboard_copy returns the Data last set.
  const std::string text = "h\xc3\xa9llo \xe2\x9c\x93 \xf0\x9f\x98\x80";  // é, a check mark, an emoji
  app.set_clipboard_data(text_data(text));
  std::u16string shown;
  ASSERT_TRUE(win32test::clipboard_text(&shown));
  EXPECT_EQ(shown, u"h\u00e9llo \u2713 \U0001F600");
  EXPECT_EQ(win32test::clipboard_formats(), std::vector<uint32_t>{CF_UNICODETEXT});
  EXPECT_EQ(win32test::clipboard_bytes(CF_UNICODETEXT).size(), (shown.size() + 1) * 2);  // with its zero
  Data back;
  app.get_clipboard_data(back);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back.get_items()[0].at(Data::TYPE_TEXT), Data::Bytes(text.begin(), text.end()));
  EXPECT_EQ(app.get_clipboard_copy().get_items(), text_data(text).get_items());
  // Data handed back to itself changes nothing.
  app.set_clipboard_data(app.get_clipboard_copy());
  EXPECT_EQ(app.get_clipboard_copy().get_items(), text_data(text).get_items());
}

// Each case first puts "old" on the clipboard. Data that yields no text must remove it, leaving no
// format, while the application's own copy still equals what was handed in.
TEST_F(Clipboard, WhatPutsNothingEmptiesTheClipboard) {
  struct Case {
    const char* what;
    Data data;
  };
  Data files;
  files.add_item()[Data::TYPE_FILE_URL] = {'f', 'i', 'l', 'e', ':', 0};
  Data text_second;
  text_second.add_item()["image/png"] = {1, 2};
  text_second.use_items().push_back(text_data("second").get_items()[0]);
  const Case cases[] = {
      {"no text/plain in the first item", files},
      {"text only in the second item", text_second},
      {"an empty text", text_data("")},
      {"text that is not UTF-8", text_data("ab\xff\xfe")},
      {"a cut sequence", text_data("caf\xc3")},
      {"no items", Data()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    win32::set_clipboard_bytes(CF_UNICODETEXT, utf16_bytes(u"old"));
    app.set_clipboard_data(c.data);
    EXPECT_TRUE(win32test::clipboard_formats().empty());
    EXPECT_EQ(app.get_clipboard_copy().get_items(), c.data.get_items());
  }
}

// Each case clears the clipboard first, so only that case's format is present. Texts are collected
// from every returned item, so an empty vector means no item was appended.
TEST_F(Clipboard, ReadingGivesTextOnlyWhenThereIsText) {
  struct Case {
    const char* what;
    uint32_t format;
    std::vector<uint8_t> bytes;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"an empty text appends no item", CF_UNICODETEXT, utf16_bytes(u""), {}},
      {"only another format gives nothing", CF_TEXT, {'h', 'i', 0}, {}},
      {"text without its zero stops at the block's end", CF_UNICODETEXT, utf16_bytes(u"abc", false), {"abc"}},
      {"an unpaired surrogate is not text", CF_UNICODETEXT, utf16_bytes(u"a\xD800"), {}},
      {"text", CF_UNICODETEXT, utf16_bytes(u"x\u00e9"), {"x\xc3\xa9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    win32test::clear_clipboard();
    win32::set_clipboard_bytes(c.format, c.bytes);
    Data data;
    app.get_clipboard_data(data);
    std::vector<std::string> texts;
    for (const auto& item : data.get_items()) {
      const auto& bytes = item.at(Data::TYPE_TEXT);
      texts.emplace_back(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(texts, c.expected);
  }
  // A clipboard another thread holds open gives nothing and changes nothing.
  win32test::inject_failure("OpenClipboard", ERROR_ACCESS_DENIED);
  Data data;
  app.get_clipboard_data(data);
  EXPECT_TRUE(data.is_empty());
  win32test::inject_failure("OpenClipboard", ERROR_ACCESS_DENIED);
  app.set_clipboard_data(text_data("kept?"));
  EXPECT_EQ(win32test::clipboard_bytes(CF_UNICODETEXT), utf16_bytes(u"x\u00e9"));
}

// Each file is created in a temporary folder whose name has spaces and non-ASCII letters. Its host
// path is prefixed with "Z:" and given backslashes, then turned into a file URL by
// UrlCreateFromPathW. Data::get_file_ref must read each URL back to a path that still contains the
// file's name.
TEST(DataFiles, UrlsOfTheShellReadBackAsFiles) {
  const auto folder = std::filesystem::temp_directory_path() / ("velbrin data \xc3\xa9t\xc3\xa9 " +
                                                                 std::to_string(GetCurrentProcessId()));
  testsupport::remove_when_the_program_ends(folder);
  std::filesystem::create_directories(folder);
  const std::vector<std::string> names = {"plain.txt", "with space.wav", "\xc3\xa9t\xc3\xa9 #1%.png"};
  Data data;
  std::vector<std::string> expected;
  for (const std::string& name : names) {
    const std::filesystem::path path = folder / name;
    std::ofstream(path) << "x";
    // The stand-in's Windows form of a host path.
    std::string windows = "Z:" + path.string();
    for (char& c : windows)
      if (c == '/') c = '\\';
    std::u16string wide;
    // Only code points up to 0xFFFF are kept, one UTF-16 unit each; none of the names used here go
    // above.
    for (char32_t c : std::filesystem::path(windows).u32string()) {
      if (c > 0xFFFF) continue;
      wide += static_cast<char16_t>(c);
    }
    char16_t url[2084];
    // size is in and out for UrlCreateFromPathW: the buffer's capacity in characters going in, the
    // URL's length coming back.
    DWORD size = 2084;
    ASSERT_EQ(UrlCreateFromPathW(wide.c_str(), url, &size, 0), S_OK);
    const std::string url8 = std::filesystem::path(std::u16string(url)).string();
    // The URL must percent-encode the spaces in the folder and file names.
    EXPECT_EQ(url8.find(' '), std::string::npos);
    Data::Bytes bytes(url8.begin(), url8.end());
    bytes.push_back(0);
    data.add_item()[Data::TYPE_FILE_URL] = bytes;
    auto ref = Data::get_file_ref(data.get_items().back());
    ASSERT_TRUE(ref) << url8;
    expected.push_back(ref->get_path());
    EXPECT_NE(ref->get_path().find(name), std::string::npos) << ref->get_path();
  }
  // Items that name no file are left out of the paths.
  data.add_item()[Data::TYPE_TEXT] = {'x'};
  data.add_item()[Data::TYPE_FILE_URL] = {'f', 'i', 'l', 'e', ':', '/', '/', '/', 'Z', ':', '/', 'n', 'o', 0};
  std::vector<std::string> paths{"before"};
  // get_file_paths appends after what the vector already holds, so "before" stays first and the
  // paths follow in item order.
  data.get_file_paths(paths);
  expected.insert(expected.begin(), "before");
  EXPECT_EQ(paths, expected);
  std::filesystem::remove_all(folder);
}

}  // namespace
