// File references, paths and file-system operations, and the installer's
// road of one file: resource, temporary file named by a GUID, move into a
// new folder tree.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <unistd.h>
#include <win32_testing.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "log_capture.h"
#include "nuv/sys/File.h"
#include "nuv/sys/FileRef.h"
#include "nuv/sys/FileRefFactory.h"
#include "nuv/sys/FileRefOp.h"
#include "nuv/sys/FilesystemSpec.h"
#include "nuv/sys/Guid.h"
#include "nuv/sys/ResourceLoader.h"
#include "nuv/util/FileOp.h"
#include "system_test_util.h"

namespace fs = std::filesystem;

namespace {

using nuv::sys::FileRef;
using nuv::sys::FileRefSPtr;
namespace Factory = nuv::sys::FileRefFactory;
namespace Op = nuv::sys::FileRefOp;
namespace FileOp = nuv::util::FileOp;
using nuv_test::drive_c;
using nuv_test::read_text;
using nuv_test::write_text;

// Prints a null reference as "<null>", so expected nulls fit in the same string tables.
std::string path_of(const FileRefSPtr& ref) { return ref ? ref->get_path() : "<null>"; }

// Collects the full paths of the listed items in listing order.
std::vector<std::string> names(const std::list<FileRef>& items) {
  std::vector<std::string> out;
  for (const FileRef& item : items) out.push_back(item.get_path());
  return out;
}

// Every test runs with C:\Data as the working folder, holding sub and the three-byte a.txt.
// TearDown restores the previous folder and clears injected failures.
class FileRefs : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(drive_c() + "/Data/sub");
    write_text(drive_c() + "/Data/a.txt", "abc");
    _cwd = fs::current_path();
    fs::current_path(drive_c() + "/Data");
  }
  void TearDown() override {
    fs::current_path(_cwd);
    win32test::clear_injected_failures();
  }
  fs::path _cwd;
};

TEST_F(FileRefs, MadeFromPathsUrlsAndBytes) {
  struct Case {
    std::string in;
    const char* path;  // null: no reference
  };
  // Paths come back with an upper-case drive letter, backslashes and no trailing separator, with
  // "." and ".." resolved against C:\Data. The drive root alone becomes "C:". A path through a
  // file, as in a.txt\x, gives null just like a missing item.
  const Case cases[] = {
      {"C:\\Data\\a.txt", "C:\\Data\\a.txt"},
      {"C:\\", "C:"},
      {"C:\\Data\\", "C:\\Data"},
      {"c:/Data//sub/", "C:\\Data\\sub"},
      {"a.txt", "C:\\Data\\a.txt"},
      {"sub\\..\\a.txt", "C:\\Data\\a.txt"},
      {"..\\Data\\.\\sub", "C:\\Data\\sub"},
      {drive_c() + "/Data/a.txt", "C:\\Data\\a.txt"},
      {"/", nullptr},
      {"C:\\Data\\missing", nullptr},
      {"C:\\Data\\a.txt\\x", nullptr},
  };
  nuv_test::LogCapture log;
  for (const Case& c : cases) {
    if (c.in == "/") continue;  // the empty-path case below
    FileRefSPtr ref = Factory::from_utf8_path(c.in);
    EXPECT_EQ(path_of(ref), c.path ? c.path : "<null>") << c.in;
  }
  EXPECT_TRUE(log.messages().empty());  // a missing item is no failure
  // The empty path reaches File::exist and throws its error, unlike a missing path, which gives
  // null.
  try {
    Factory::from_utf8_path("");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "nuv::sys::File::exist(): Empty path (after trailing slash removal).");
  }

  struct Url {
    std::string url;
    const char* path;
  };
  // Both an empty host and localhost are read as the local machine. Any scheme other than file, or
  // a missing target, gives null.
  const Url urls[] = {
      {"file:///C:/Data/a.txt", "C:\\Data\\a.txt"},
      {"file://localhost/c:/Data/sub", "C:\\Data\\sub"},
      {"file://" + drive_c() + "/Data/a.txt", "C:\\Data\\a.txt"},
      {"file:///C:/Data/missing", nullptr},
      {"http://example.org/a.txt", nullptr},
  };
  for (const Url& u : urls) EXPECT_EQ(path_of(Factory::from_file_url(u.url)), u.path ? u.path : "<null>") << u.url;

  FileRefSPtr ref = Factory::from_utf8_path("C:\\Data\\a.txt");
  std::vector<unsigned char> bytes;
  // save writes the path text as bytes, and load rebuilds a reference that compares equal to the
  // original.
  ref->save(bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "C:\\Data\\a.txt");
  EXPECT_EQ(*Factory::load(bytes), *ref);
  // A control byte in the saved path makes load return null; the log shows that byte as "~". The
  // first logged line comes from the empty path above, since the log was not cleared in between.
  const std::string bad = "C:\\no\x01where";
  EXPECT_FALSE(Factory::load(std::vector<unsigned char>(bad.begin(), bad.end())));
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"exist(): Empty path (after trailing slash removal).",
                                                      "load(): data is not a valid path - \"C:\\no~where\""}));
}

TEST_F(FileRefs, SpecialFoldersAndTheProgram) {
  struct Case {
    int kind;
    const char* path;
  };
  // USER_APP_DATA and USER_PREFS resolve to the same folder.
  const Case cases[] = {
      {Factory::DirKind_SYSTEM, "C:\\Windows"},
      {Factory::DirKind_WORKING, "C:\\Data"},
      {Factory::DirKind_USER_DOCUMENTS, "C:\\Users\\user\\Documents"},
      {Factory::DirKind_USER_DESKTOP, "C:\\Users\\user\\Desktop"},
      {Factory::DirKind_USER_APP_DATA, "C:\\Users\\user\\AppData\\Local"},
      {Factory::DirKind_USER_PREFS, "C:\\Users\\user\\AppData\\Local"},
      {Factory::DirKind_FONTS, "C:\\Windows\\Fonts"},
      {Factory::DirKind_SHARED_APP_DATA, "C:\\ProgramData"},
  };
  for (const Case& c : cases) EXPECT_EQ(path_of(Factory::get_dir(c.kind)), c.path) << c.kind;
  // Kinds outside the known ones, above or below, give null rather than throwing.
  EXPECT_FALSE(Factory::get_dir(10));
  EXPECT_FALSE(Factory::get_dir(-1));
  EXPECT_FALSE(Factory::get_system_temp());  // no Temp in the Windows folder yet
  // Once the folder exists, SYSTEM_TEMP resolves to it.
  fs::create_directories(drive_c() + "/Windows/Temp");
  EXPECT_EQ(path_of(Factory::get_dir(Factory::DirKind_SYSTEM_TEMP)), "C:\\Windows\\Temp");
  EXPECT_EQ(path_of(Factory::get_program_files()), "C:\\Program Files");
  EXPECT_EQ(path_of(Factory::get_shared_prefs()), "C:\\ProgramData");
  EXPECT_EQ(path_of(Factory::get_shared_data()), "C:\\ProgramData");
  EXPECT_EQ(path_of(Factory::from_csidl(CSIDL_COMMON_PROGRAMS)),
            "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs");
  EXPECT_EQ(path_of(Factory::get_temporary()), "C:\\Users\\user\\AppData\\Local\\Temp");

  // CUR_APPLICATION gives the running program's file, not its folder.
  FileRefSPtr program = Factory::get_dir(Factory::DirKind_CUR_APPLICATION);
  ASSERT_TRUE(program);
  EXPECT_EQ(program->get_name(), "test_nuv_system");
  EXPECT_FALSE(program->is_dir());
  // An unknown CSIDL throws, unlike an unknown DirKind, which gives null.
  EXPECT_THROW(Factory::from_csidl(0x77), std::runtime_error);
  win32test::inject_failure("GetCurrentDirectoryW", ERROR_ACCESS_DENIED);
  // When the system call for the current folder fails, get_working_dir throws instead of returning
  // null.
  EXPECT_THROW(Factory::get_working_dir(), std::runtime_error);
}

TEST_F(FileRefs, DescriptionComparisonAndCopies) {
  // Two spellings of one name compare equal (here two folders, since the
  // host's file names tell case apart).
  fs::create_directories(drive_c() + "/DATA");
  fs::create_directories(drive_c() + "/DATA2");
  FileRefSPtr upper = Factory::from_utf8_path("C:\\Data");
  FileRefSPtr lower = Factory::from_utf8_path("c:\\DATA");
  ASSERT_TRUE(upper && lower);
  // The two spellings give equal references, and neither orders before the other.
  EXPECT_EQ(*upper, *lower);
  EXPECT_FALSE(*upper < *lower);
  FileRefSPtr data2 = Factory::from_utf8_path("C:\\DATA2");
  ASSERT_TRUE(data2);
  EXPECT_TRUE(*upper < *data2);   // an ended path counts as 0
  EXPECT_FALSE(*data2 < *upper);
  EXPECT_NE(*upper, *data2);

  FileRefSPtr file = Factory::from_utf8_path("C:\\Data\\a.txt");
  EXPECT_EQ(file->get_name(), "a.txt");
  EXPECT_FALSE(file->is_dir());
  // A file's descriptor reports its content size, while a folder's reports 0.
  EXPECT_EQ(file->get_descriptor().get_size(), 3u);
  EXPECT_TRUE(upper->is_dir());
  EXPECT_EQ(upper->get_descriptor().get_size(), 0u);
  // Both the copy and the assignment hold descriptors of their own. assigned drops the folder's
  // size for a.txt's 3 bytes.
  FileRef copy(*file);
  FileRef assigned(*upper);
  assigned = *file;
  EXPECT_EQ(copy, *file);
  EXPECT_EQ(assigned.get_descriptor().get_size(), 3u);
  EXPECT_NE(&copy.get_descriptor(), &file->get_descriptor());  // not shared

  write_text(drive_c() + "/Data/.hidden", "");
  // A name starting with a dot counts as hidden.
  EXPECT_TRUE(Factory::from_utf8_path("C:\\Data\\.hidden")->is_hidden());
  SetFileAttributesW(u"C:\\Data\\a.txt", FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(file->is_read_only());  // a snapshot
  // update_info rereads the attributes, so the read-only flag now shows.
  file->update_info();
  EXPECT_TRUE(file->is_read_only());
  // Normal attributes are restored before the file is deleted below.
  SetFileAttributesW(u"C:\\Data\\a.txt", FILE_ATTRIBUTE_NORMAL);

  // A deleted item keeps its description; asking its path throws.
  unlink((drive_c() + "/Data/a.txt").c_str());
  nuv_test::LogCapture log;
  // The copy still reports the old size without asking the file system again. get_path rechecks
  // the item, logs the system error, then throws.
  EXPECT_EQ(copy.get_descriptor().get_size(), 3u);
  try {
    copy.get_path();
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "nuv::sys::FileRefImpl::update_info(): Inexistent path.");
  }
  EXPECT_EQ(log.messages(), std::vector<std::string>{"update_info(): Inexistent path. Error 0x00000002"});
}

TEST(PathTexts, SimplifySplitAndTrim) {
  struct Simplify {
    const char* in;
    const char* out;
  };
  // simplify_path works on the text alone and turns backslashes into slashes. A ".." removes the
  // named element before it but keeps that element's separator, so "a/b/../c" becomes "a//c". A
  // ".." with nothing named before it stays, as in "/../a" and "C:/..".
  const Simplify simplify[] = {
      {"C:\\a\\.\\b", "C:/a/b"},   {"C:\\a\\\\b", "C:/a/b"},     {"\\\\server\\x", "//server/x"},
      {"/../a", "/../a"},          {"a/b/../c", "a//c"},         {"C:/a/../b", "C://b"},
      {"a/../b", "/b"},            {"../a", "../a"},             {"C:/..", "C:/.."},
      {"a/../../b", "/../b"},      {"C:/a/..b/c", "C:/a/..b/c"}, {"C:/a/b/..", "C:/a/"},
      // Each ".." takes back the named element before it, however many come in a row.
      {"C:\\x\\y\\..\\..\\s\\f", "C://s/f"},
      {"C:/x/y/z/../../../s", "C://s"},
      {"a/b/c/../../d", "a//d"},
      {"C:/x/y/../../../s", "C://../s"},  // one above the root stays
      {"/t/x/../../../y", "//../y"},
      {"C:/x/../y/z/../../w", "C:///w"},
      {"C:/x/y/../z/../../s", "C://s"},
  };
  // Each call returns 0 and rewrites the string in place.
  for (const Simplify& s : simplify) {
    std::string path = s.in;
    EXPECT_EQ(nuv::sys::FilesystemSpec::get_instance().simplify_path(path), 0);
    EXPECT_EQ(path, s.out) << s.in;
  }

  // What the install acts on: the path by name, one separator between names.
  const Simplify plain[] = {
      {"Z:\\t\\x\\y\\..\\..\\shared\\f", "Z:\\t\\shared\\f"},
      {"Z:\\t\\x\\y\\z\\..\\..\\..\\shared\\", "Z:\\t\\shared"},
      {"Z:/t/S/../../../../../etc", "Z:\\etc"},
      {"Z:\\t\\S\\sub\\..\\.", "Z:\\t\\S"},
      {"Z:\\t\\nox\\..\\S/Velbrin.so", "Z:\\t\\S\\Velbrin.so"},
      {"Z:\\\\t\\.\\\\S", "Z:\\t\\S"},
      {"C:", "C:\\"},
      {"C:\\..", "C:\\"},
      {"/t/../../x/", "\\x"},
      {"/", "\\"},
      {"\\\\srv\\share\\..\\..\\x", "\\\\srv\\share\\x"},
      {"//srv//share", "\\\\srv\\share"},
      {"a/b/../../../c", "..\\c"},
      {"a/./b/", "a\\b"},
      {"C:x\\..\\..\\y", "C:..\\y"},
      {"", ""},
      // The system's own prefixes: the path behind them, by name; a device's
      // name is its root.
      {"\\\\?\\C:\\a\\..\\b", "C:\\b"},
      {"\\\\?\\C:\\Program Files", "C:\\Program Files"},
      {"\\\\.\\c:\\x\\y\\..\\..\\..\\z\\", "c:\\z"},
      {"//?/C:/a", "C:\\a"},
      {"\\\\?\\UNC\\srv\\share\\a\\..\\..\\b", "\\\\srv\\share\\b"},
      {"\\\\.\\pipe\\a\\..\\..\\b", "\\\\.\\pipe\\b"},
  };
  for (const Simplify& p : plain) EXPECT_EQ(FileOp::plain_path(p.in), p.out) << p.in;

  struct Split {
    const char* in;
    const char* dir;
    const char* name;
  };
  // The folder part keeps its trailing separator, and a path ending in a separator has an empty
  // name. dir is preset to "x" to show that it is overwritten.
  const Split splits[] = {{"C:/a/b.txt", "C:/a/", "b.txt"}, {"b.txt", "", "b.txt"}, {"C:\\a\\", "C:\\a\\", ""}};
  for (const Split& s : splits) {
    std::string dir = "x", name;
    FileOp::split_dir_and_name(dir, name, s.in);
    EXPECT_EQ(dir, s.dir) << s.in;
    EXPECT_EQ(name, s.name) << s.in;
  }
  // A lone root separator survives trimming, and "//" drops to a single "/".
  const Simplify trims[] = {{"C:\\a\\\\", "C:\\a"}, {"/", "/"}, {"//", "/"}, {"", ""}, {"a", "a"}};
  for (const Simplify& t : trims) EXPECT_EQ(FileOp::remove_trailing_separators(t.in), t.out) << t.in;
  std::vector<std::string> elements{"stale"};
  // The previous contents are replaced, and both kinds of separator split the path.
  FileOp::split_path_elements(elements, "C:/a\\b");
  EXPECT_EQ(elements, (std::vector<std::string>{"C:", "a", "b"}));
  FileOp::split_path_elements(elements, "/a/");
  // Leading and trailing separators give empty elements at the ends.
  EXPECT_EQ(elements, (std::vector<std::string>{"", "a", ""}));

  const auto& spec = nuv::sys::FilesystemSpec::get_instance();
  EXPECT_EQ(spec.get_dir_separator(), '\\');
  EXPECT_TRUE(spec.is_dir_separator(u'/'));
  EXPECT_EQ(spec.get_max_path_len(), 0xFFFF);
  EXPECT_FALSE(spec.is_case_sensitive());
  const struct {
    const char* path;
    bool volume;
  } volumes[] = {{"C:\\a", true}, {":a", false}, {":a:b", true}, {"a:", true}, {"ab", false},
                 {":", false},      {"", false},   {nullptr, false}, {"\\\\srv\\x", false}};
  for (const auto& v : volumes) EXPECT_EQ(nuv::sys::has_volume_prefix(v.path), v.volume) << (v.path ? v.path : "null");
  // Both separator kinds count: in "a\\b/c" the last one is the slash at index 3, and -1 means
  // there is none.
  EXPECT_EQ(nuv::sys::find_last_separator("a\\b/c"), 3);
  EXPECT_EQ(nuv::sys::find_last_separator(std::string("abc")), -1);
}

// A chain of folders is made as its path names them: the folders a ".."
// takes back, missing or not, are never made, nor anything above the root.
TEST_F(FileRefs, FolderChainsAreMadeByName) {
  const struct {
    const char* path;
    const char* made;
    std::vector<const char*> absent;  // below the drive
  } cases[] = {
      {"C:\\nox\\deeper\\..\\..\\named", "C:\\named", {"nox", "nox/named", "nox/deeper"}},
      {"C:\\a\\b\\c\\..\\..\\..\\three\\.", "C:\\three", {"a"}},
      {"C:\\..\\..\\top\\", "C:\\top", {}},
  };
  // create_dir_and_enter returns the reference of the last folder in the chain.
  for (const auto& c : cases) {
    FileRefSPtr made = FileOp::create_dir_and_enter(c.path);
    EXPECT_EQ(path_of(made), c.made) << c.path;
    // The folders named before a ".." must not exist afterwards, not even as leftovers.
    for (const char* absent : c.absent) EXPECT_FALSE(fs::exists(drive_c() + "/" + absent)) << c.path << ": " << absent;
  }
  // The ".." steps above C: did not reach the host folder that holds drive_c.
  EXPECT_FALSE(fs::exists(fs::path(drive_c()).parent_path() / "top"));
}

TEST_F(FileRefs, FolderChainsParentsAndChildren) {
  nuv_test::LogCapture log;
  // y is named, taken back by "..", then named again, so the chain ends at C:\x\y\z.
  FileRefSPtr made = FileOp::create_dir_and_enter("C:\\x\\y\\..\\y\\z");
  EXPECT_EQ(path_of(made), "C:\\x\\y\\z");
  EXPECT_TRUE(fs::is_directory(drive_c() + "/x/y/z"));
  log.take();
  FileRefSPtr again = FileOp::create_dir_and_enter("C:\\x\\y\\z");
  EXPECT_EQ(*again, *made);
  EXPECT_EQ(log.take().size(), 3u);  // "already exists" three times, at level 4
  write_text(drive_c() + "/x/file", "");
  // A file in the middle of the chain makes creation throw.
  EXPECT_THROW(FileOp::create_dir_and_enter("C:\\x\\file\\w"), std::runtime_error);

  FileRefSPtr b = Factory::from_utf8_path("C:\\x\\y");
  EXPECT_EQ(path_of(Op::get_parent(b)), "C:\\x");
  // The parent of the drive root is the root itself, "C:".
  EXPECT_EQ(path_of(Op::get_parent(Factory::from_utf8_path("C:\\"))), "C:");
  // Ancestor 0 and ancestor 1 both give the parent; 3 reaches the drive, and any larger count
  // stops there.
  EXPECT_EQ(path_of(Op::get_ancestor(made, 0)), "C:\\x\\y");
  EXPECT_EQ(path_of(Op::get_ancestor(made, 1)), "C:\\x\\y");
  EXPECT_EQ(path_of(Op::get_ancestor(made, 3)), "C:");
  EXPECT_EQ(path_of(Op::get_ancestor(made, 9)), "C:");
  // A null reference gives a null parent.
  EXPECT_FALSE(Op::get_parent(FileRefSPtr()));
  log.take();
  // A missing child gives null and logs nothing.
  EXPECT_FALSE(Op::get_child(*b, "missing"));
  EXPECT_TRUE(log.messages().empty());
  // ".." as a child name resolves to the parent.
  EXPECT_EQ(path_of(Op::get_child(*made, "..")), "C:\\x\\y");

  try {
    // mkdir inside a file throws "Not a directory".
    Op::mkdir(*Factory::from_utf8_path("C:\\x\\file"), "d");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "nuv::sys::mkdir(): Not a directory.");
  }
  // mkdir on a name that already exists returns that folder and logs at level 4 instead of
  // failing.
  FileRefSPtr existing = Op::mkdir(*b, "z");
  EXPECT_EQ(*existing, *made);
  auto entries = log.take();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].level, 4);
  EXPECT_EQ(entries[1].message, "mkdir(): Path C:\\x\\y\\z already exists.");
}

TEST_F(FileRefs, ListingDeletingMovingCopying) {
  FileRefSPtr root = FileOp::create_dir_and_enter("C:\\tree\\d\\e");
  FileRefSPtr tree = Factory::from_utf8_path("C:\\tree");
  write_text(drive_c() + "/tree/d/f", "f");
  write_text(drive_c() + "/tree/g", "g");
  std::list<FileRef> items;
  // An empty folder lists nothing. ls gives only the direct children, here in path order.
  Op::ls(items, *Factory::from_utf8_path("C:\\tree\\d\\e"));
  EXPECT_TRUE(items.empty());
  Op::ls(items, *tree);
  EXPECT_EQ(names(items), (std::vector<std::string>{"C:\\tree\\d", "C:\\tree\\g"}));
  // ls_rec replaces the list rather than adding to it, since the two entries from ls are not
  // repeated. Each folder comes before its contents.
  Op::ls_rec(items, *tree);
  EXPECT_EQ(names(items),
            (std::vector<std::string>{"C:\\tree\\d", "C:\\tree\\d\\e", "C:\\tree\\d\\f", "C:\\tree\\g"}));
  // Listing a file throws.
  EXPECT_THROW(Op::ls(items, *Factory::from_utf8_path("C:\\tree\\g")), std::runtime_error);

  // With FindNextFileW failing, ls_rec throws and logs the folder it was reading.
  win32test::inject_failure("FindNextFileW", ERROR_ACCESS_DENIED);
  nuv_test::LogCapture log;
  EXPECT_THROW(Op::ls_rec(items, *tree), std::runtime_error);
  EXPECT_EQ(log.messages(),
            std::vector<std::string>{"FileRefOp::ls_rec(): Cannot continue reading directory \"C:\\tree\"."});

  // Moving and copying replace the target.
  FileRefSPtr g = Factory::from_utf8_path("C:\\tree\\g");
  FileRefSPtr d = Factory::from_utf8_path("C:\\tree\\d");
  // cp replaces the existing d\f, whose content becomes "g".
  FileRefSPtr copied = Op::cp(*g, *d, "f");
  EXPECT_EQ(path_of(copied), "C:\\tree\\d\\f");
  EXPECT_EQ(read_text(drive_c() + "/tree/d/f"), "g");
  write_text(drive_c() + "/tree/g", "moved");
  // mv also replaces the target and removes the source.
  FileRefSPtr moved = Op::mv(*g, *d, "f");
  EXPECT_EQ(read_text(drive_c() + "/tree/d/f"), "moved");
  EXPECT_FALSE(fs::exists(drive_c() + "/tree/g"));
  // Moving a source that is gone returns null and logs the copy step that failed.
  EXPECT_FALSE(Op::mv(*g, *d, "again"));  // the source is gone
  EXPECT_EQ(log.messages().back(), "mv(): Failed to copy C:\\tree\\g to C:\\tree\\d\\again. Returned Windows error "
                                   "code 0x2.");

  // A deleted tree goes contents first; a folder with contents is no
  // single item to delete.
  EXPECT_THROW(Op::rm(*d), std::runtime_error);
  // rm on a folder that still has contents throws and logs the system code.
  EXPECT_EQ(log.messages().back(),
            "rm(): Failed to delete directory \"C:\\tree\\d\". Returned Windows error code 0x91.");
  // rm_rec removes the whole tree, contents before folders.
  Op::rm_rec(*tree);
  EXPECT_FALSE(fs::exists(drive_c() + "/tree"));
}

TEST_F(FileRefs, TreeDeletionStaysInsideTheTree) {
  fs::create_directories(drive_c() + "/outside/keep");
  write_text(drive_c() + "/outside/keep/precious", "p");
  fs::create_directories(drive_c() + "/tree/inner");
  // The tree holds a link to a folder outside it, a link to a file outside it, and a link back to
  // the tree itself.
  fs::create_directory_symlink(drive_c() + "/outside", drive_c() + "/tree/inner/to_outside");
  fs::create_symlink(drive_c() + "/outside/keep/precious", drive_c() + "/tree/file_link");
  fs::create_directory_symlink(drive_c() + "/tree", drive_c() + "/tree/inner/loop");
  std::list<FileRef> items;
  // ls_rec lists the links but never descends into them: neither the outside contents nor the
  // loop's contents appear, so the listing ends.
  Op::ls_rec(items, *Factory::from_utf8_path("C:\\tree"));
  EXPECT_EQ(names(items), (std::vector<std::string>{"C:\\tree\\file_link", "C:\\tree\\inner", "C:\\tree\\inner\\loop",
                                                     "C:\\tree\\inner\\to_outside"}));
  // rm_rec deletes the links themselves and leaves their targets untouched.
  Op::rm_rec(*Factory::from_utf8_path("C:\\tree"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(drive_c() + "/tree")));
  EXPECT_EQ(read_text(drive_c() + "/outside/keep/precious"), "p");

  // A link given as the tree is deleted alone.
  fs::create_directory_symlink(drive_c() + "/outside", drive_c() + "/link_root");
  Op::rm_rec(*Factory::from_utf8_path("C:\\link_root"));
  // symlink_status checks the link itself, so the link's removal is seen even though its target
  // still exists.
  EXPECT_FALSE(fs::exists(fs::symlink_status(drive_c() + "/link_root")));
  EXPECT_EQ(read_text(drive_c() + "/outside/keep/precious"), "p");
}

TEST(MiniInstall, ResourceToTemporaryFileToItsPlaceInANewTree) {
  constexpr int kChunk = 262144;
  std::vector<unsigned char> payload;
  // The payload must be larger than one chunk, so the write loop runs more than once.
  ASSERT_TRUE(nuv::sys::ResourceLoader::use_instance().load("id_1", payload));
  ASSERT_GT(payload.size(), size_t(kChunk));

  FileRefSPtr temp_dir = Factory::get_temporary();
  ASSERT_TRUE(temp_dir);
  // The temporary file in the user's temp folder is named after a newly generated GUID.
  nuv::sys::Guid guid;
  ASSERT_EQ(guid.generate(), 0);
  std::string guid_text;
  guid.to_string(guid_text, false, false);
  const std::string temp_path = temp_dir->get_path() + "\\" + guid_text;
  {
    nuv::sys::File file;
    // Write, create and erase: the file is made new, or emptied if it exists.
    ASSERT_EQ(file.open(temp_path.c_str(), nuv::sys::File::make_flags(false, true, true, true)), 0);
    for (size_t done = 0; done < payload.size(); done += kChunk) {
      // Each write takes the remaining bytes, capped at 262144. A 600000-byte payload, for
      // example, goes out as 262144, 262144 and 75712 bytes.
      const int count = static_cast<int>(std::min(payload.size() - done, size_t(kChunk)));
      ASSERT_EQ(file.write(payload.data() + done, count), 0);
    }
    // close is checked explicitly, since a failure there would otherwise go unseen.
    ASSERT_EQ(file.close(), 0);
  }

  const std::string target = "C:\\Program Files\\Plugins\\Tarvel\\Velbrin VST2\\payload.bin";
  std::string folder, name;
  // The folder part keeps its trailing separator, and name holds payload.bin.
  FileOp::split_dir_and_name(folder, name, target);
  // Makes the whole missing folder chain under Program Files and returns its last folder.
  FileRefSPtr target_dir = FileOp::create_dir_and_enter(folder);
  ASSERT_TRUE(target_dir);
  // An older file already sits at the target, so mv has to replace it.
  write_text(drive_c() + "/Program Files/Plugins/Tarvel/Velbrin VST2/payload.bin", "an older version");
  FileRefSPtr source = Factory::from_utf8_path(temp_path);
  ASSERT_TRUE(source);
  FileRefSPtr placed = Op::mv(*source, *target_dir, name);
  ASSERT_TRUE(placed);
  // The reference mv returns carries the target's full path.
  EXPECT_EQ(placed->get_path(), target);

  nuv::sys::File back;
  ASSERT_EQ(back.open(target.c_str(), nuv::sys::File::make_flags(true, false, false, false)), 0);
  int64_t length = 0;
  ASSERT_EQ(back.get_length(length), 0);
  // A length equal to the payload size shows that no bytes were lost across chunk boundaries.
  ASSERT_EQ(length, static_cast<int64_t>(payload.size()));
  std::vector<unsigned char> read(payload.size());
  ASSERT_EQ(back.read(read.data(), static_cast<int>(read.size())), 0);
  EXPECT_TRUE(read == payload);
  // After the move the temporary file is gone; mask 3 checks for either kind of item.
  EXPECT_FALSE(nuv::sys::File::exist(temp_path.c_str(), 3));
}

}  // namespace
