// The trash when two runs meet: an entry reserved by a run that still
// fills it (its info held locked, as every run holds the info it reserved)
// is never taken by another, which keeps its item under the next free
// name; an entry a run left reserved when it ended (its info no longer
// held) is taken and completed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shellapi.h"
#include "win32_testing.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A double-NUL-ended list of one path, as the shell's file operations take it.
std::u16string path_list(const std::string& path) {
  std::u16string out(path.begin(), path.end());
  out.push_back(u'\0');
  return out;
}

// The info another run reserved for `item`, without its file yet; held
// (locked on its own open file, as the run that fills it holds it) while
// the object lives, when `held`.
class Reservation {
 public:
  Reservation(const fs::path& trash, const fs::path& item, bool held) {
    const fs::path info = trash / "info" / (item.filename().string() + ".trashinfo");
    _text = "[Trash Info]\nPath=" + item.string() + "\nDeletionDate=2026-01-01T00:00:00\n";
    write_file(info, _text);
    fs::create_directories(trash / "files");
    if (!held) return;
    _fd = open(info.c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    EXPECT_EQ(fcntl(_fd, F_OFD_SETLK, &lock), 0);
  }
  ~Reservation() {
    if (_fd >= 0) close(_fd);
  }
  const std::string& text() const { return _text; }

 private:
  int _fd = -1;
  std::string _text;
};

TEST(TrashThatMeets, AReservationItsRunHoldsIsNeverTakenAndAnEndedRunsIs) {
  struct Case {
    const char* name;
    bool held;
    bool replace;  // a move onto the item with undo, else the item deleted to the trash
  };
  const std::vector<Case> cases = {
      {"held, a replace", true, true},
      {"held, a delete", true, false},
      {"left by an ended run, a replace", false, true},
      {"left by an ended run, a delete", false, false},
  };
  const fs::path world = win32test::world_folder();
  const fs::path trash = world / "Trash";
  const fs::path dir = world / "drive_c" / "meet";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(trash);
    fs::remove_all(dir);
    write_file(dir / "plug.so", "old");
    write_file(dir / "new.so", "new");
    const Reservation other(trash, dir / "plug.so", c.held);

    const std::u16string from = path_list(c.replace ? "C:\\meet\\new.so" : "C:\\meet\\plug.so");
    const std::u16string to = path_list("C:\\meet\\plug.so");
    SHFILEOPSTRUCTW op{};
    op.wFunc = c.replace ? FO_MOVE : FO_DELETE;
    op.pFrom = reinterpret_cast<LPCWSTR>(from.c_str());
    if (c.replace) op.pTo = reinterpret_cast<LPCWSTR>(to.c_str());
    op.fFlags = FOF_ALLOWUNDO | FOF_MULTIDESTFILES | FOF_NOCONFIRMATION | FOF_SILENT;
    ASSERT_EQ(SHFileOperationW(&op), 0);

    EXPECT_EQ(c.replace ? read_file(dir / "plug.so") : std::string(), c.replace ? "new" : "");
    EXPECT_EQ(fs::exists(dir / "plug.so"), c.replace);
    const std::string kept_in = c.held ? "plug.so.2" : "plug.so";
    EXPECT_EQ(read_file(trash / "files" / kept_in), "old");
    EXPECT_NE(read_file(trash / "info" / (kept_in + ".trashinfo")).find("\nPath=" + (dir / "plug.so").string() + "\n"),
              std::string::npos);
    if (c.held) {
      // The other run's reservation is as it left it, for it to fill.
      EXPECT_FALSE(fs::exists(fs::symlink_status(trash / "files" / "plug.so")));
      EXPECT_EQ(read_file(trash / "info" / "plug.so.trashinfo"), other.text());
    } else {
      EXPECT_FALSE(fs::exists(trash / "files" / "plug.so.2"));
    }
  }
}

}  // namespace
