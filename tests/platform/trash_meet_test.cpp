// The trash when two runs meet: an entry reserved by a run that still
// fills it (its info held locked, as every run holds the info it reserved)
// is never taken by another, which keeps its item under the next free
// name; an entry a run left reserved when it ended (its info no longer
// held) is taken and completed. Also where the disk has no hard links and
// no rename that keeps what is at a name, and where another user makes and
// removes an item at the name being replaced, over and over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/fanotify.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <atomic>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "fuse_disk.h"
#include "shellapi.h"
#include "linux_user.h"
#include "trash_entries.h"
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

// An info file's line for `path`, as the trash writes it.
std::string path_line(const fs::path& path) { return "\nPath=" + testsupport::percent_encoded(path.string()) + "\n"; }

// A double-NUL-ended list of one path (UTF-8), as the shell's file
// operations take it.
std::u16string path_list(const std::string& path) {
  std::u16string out(path.size() + 1, u'\0');
  const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, reinterpret_cast<LPWSTR>(out.data()),
                                         static_cast<int>(out.size()));
  out.resize(length > 0 ? static_cast<size_t>(length) : 1);
  out.push_back(u'\0');
  return out;
}

// A move of `from` onto `to` (host paths) that keeps what it replaces in
// the trash, as the install replaces a plug-in; its result.
// The disk's own refusals, as on FUSE exFAT: no unnamed files, no hard
// links, no rename that keeps what is at a name; until
// clear_injected_failures.
void act_as_on_fuse_exfat() {
  win32test::inject_failure("SHFileOperationW.unnamed", ERROR_NOT_SUPPORTED, 1000);
  win32test::inject_failure("SHFileOperationW.no_links", ERROR_ACCESS_DENIED, 1000);
  win32test::inject_failure("MoveFileExW.no_replace", ERROR_INVALID_PARAMETER, 1000);
}

int move_recycling(const fs::path& from, const fs::path& to) {
  const std::u16string from_list = path_list(from.string());
  const std::u16string to_list = path_list(to.string());
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_MOVE;
  op.pFrom = reinterpret_cast<LPCWSTR>(from_list.c_str());
  op.pTo = reinterpret_cast<LPCWSTR>(to_list.c_str());
  op.fFlags = FOF_ALLOWUNDO | FOF_MULTIDESTFILES | FOF_NOCONFIRMATION | FOF_SILENT;
  return SHFileOperationW(&op);
}

// The info another run reserved at the name of `item`'s entry for the item
// `names` (`item` itself, or another at the same name elsewhere), without
// its file yet; held (locked on its own open file, as the run that fills it
// holds it) while the object lives, when `held`.
class Reservation {
 public:
  Reservation(const fs::path& trash, const fs::path& item, const fs::path& names, bool held) {
    const fs::path info = trash / "info" / (item.filename().string() + ".trashinfo");
    _text = "[Trash Info]" + path_line(names) + "DeletionDate=2026-01-01T00:00:00\n";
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

// Locks the first file opened at `name` in `folder` (a read lock on an open
// of its own, which keeps every write lock out) from the instant it is
// opened, before its opener goes on, as any local user may lock a
// reservation on a disk open to all: fanotify asks the test before each
// open there, and the test answers after its lock. While it holds the
// lock, a wait of another process for it (a blocked request in /proc/locks)
// is noted and ends the hold, so a run that waits without end goes on.
class LockedAsOpened {
 public:
  LockedAsOpened(const fs::path& folder, const std::string& name) : _name("/" + name) {
    _fan = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC | O_LARGEFILE);
    if (_fan < 0 || fanotify_mark(_fan, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                                  folder.c_str()) != 0) {
      _why = std::string("no fanotify permission events here: ") + std::strerror(errno);
      return;
    }
    _watcher = std::thread([this] { watch(); });
  }
  ~LockedAsOpened() {
    _stop = true;
    if (_watcher.joinable()) _watcher.join();
    if (_held >= 0) close(_held);
    if (_fan >= 0) close(_fan);
  }
  LockedAsOpened(const LockedAsOpened&) = delete;
  LockedAsOpened& operator=(const LockedAsOpened&) = delete;

  const std::string& why() const { return _why; }
  bool locked() const { return _locked; }
  bool waited_for() const { return _waited_for; }

 private:
  void watch() {
    while (!_stop) {
      alignas(struct fanotify_event_metadata) char buffer[4096];
      const ssize_t n = read(_fan, buffer, sizeof buffer);
      auto* event = reinterpret_cast<struct fanotify_event_metadata*>(buffer);
      for (ssize_t left = n; left > 0 && FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
        if (event->fd < 0) continue;
        if (_held < 0 && opened_name(event->fd).ends_with(_name)) {
          struct flock lock {};
          lock.l_type = F_RDLCK;
          lock.l_whence = SEEK_SET;
          _held = dup(event->fd);
          struct stat st {};
          _locked = _held >= 0 && fcntl(_held, F_OFD_SETLK, &lock) == 0 && fstat(_held, &st) == 0;
          _inode = st.st_ino;
        }
        const struct fanotify_response answer = {event->fd, FAN_ALLOW};
        // An open whose answer could not be written is let through as the
        // test closes the group.
        [[maybe_unused]] const ssize_t answered = write(_fan, &answer, sizeof answer);
        close(event->fd);
      }
      if (_held >= 0 && waited_on()) {
        _waited_for = true;
        close(_held);
        _held = -1;
      }
      if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  static std::string opened_name(int fd) {
    char path[PATH_MAX] = {};
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
  }

  // Whether a request for a lock on the held file waits (the system lists
  // it as blocked, "->").
  bool waited_on() const {
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(_inode) + " ";
    for (std::string line; std::getline(locks, line);)
      if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
    return false;
  }

  const std::string _name;
  int _fan = -1;
  int _held = -1;
  ino_t _inode = 0;
  std::string _why;
  std::atomic<bool> _stop{false};
  std::atomic<bool> _locked{false};
  std::atomic<bool> _waited_for{false};
  std::thread _watcher;
};

TEST(TrashThatMeets, AReservationItsRunHoldsIsNeverTakenAndAnEndedRunsIs) {
  struct Case {
    const char* name;
    bool held;
    bool replace;   // a move onto the item with undo, else the item deleted to the trash
    bool no_links;  // a disk without hard links, unnamed files or a rename that keeps what is there
    bool another;   // the reservation names another item of the same name
  };
  const std::vector<Case> cases = {
      {"held, a replace", true, true, false, false},
      {"held, a delete", true, false, false, false},
      {"left by an ended run, a replace", false, true, false, false},
      {"left by an ended run, a delete", false, false, false, false},
      {"left by an ended run for another item, a replace", false, true, false, true},
      {"held, a replace, no links", true, true, true, false},
      {"held, a delete, no links", true, false, true, false},
      {"left by an ended run, a replace, no links", false, true, true, false},
      {"left by an ended run, a delete, no links", false, false, true, false},
      {"left by an ended run for another item, a replace, no links", false, true, true, true},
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
    const fs::path named = c.another ? dir / "elsewhere" / "plug.so" : dir / "plug.so";
    const Reservation other(trash, dir / "plug.so", named, c.held);

    const std::u16string from = path_list(c.replace ? "C:\\meet\\new.so" : "C:\\meet\\plug.so");
    const std::u16string to = path_list("C:\\meet\\plug.so");
    SHFILEOPSTRUCTW op{};
    op.wFunc = c.replace ? FO_MOVE : FO_DELETE;
    op.pFrom = reinterpret_cast<LPCWSTR>(from.c_str());
    if (c.replace) op.pTo = reinterpret_cast<LPCWSTR>(to.c_str());
    op.fFlags = FOF_ALLOWUNDO | FOF_MULTIDESTFILES | FOF_NOCONFIRMATION | FOF_SILENT;
    if (c.no_links) {
      act_as_on_fuse_exfat();
    }
    const int result = SHFileOperationW(&op);
    win32test::clear_injected_failures();
    ASSERT_EQ(result, 0);

    EXPECT_EQ(c.replace ? read_file(dir / "plug.so") : std::string(), c.replace ? "new" : "");
    EXPECT_EQ(fs::exists(dir / "plug.so"), c.replace);
    const bool others = c.held || c.another;
    const std::string kept_in = others ? "plug.so.2" : "plug.so";
    EXPECT_EQ(read_file(trash / "files" / kept_in), "old");
    EXPECT_NE(read_file(trash / "info" / (kept_in + ".trashinfo")).find(path_line(dir / "plug.so")),
              std::string::npos);
    if (others) {
      // The other run's reservation is as it left it, for it to fill.
      EXPECT_FALSE(fs::exists(fs::symlink_status(trash / "files" / "plug.so")));
      EXPECT_EQ(read_file(trash / "info" / "plug.so.trashinfo"), other.text());
    } else {
      EXPECT_FALSE(fs::exists(trash / "files" / "plug.so.2"));
    }
  }
}

// On a disk open to all, any local user may lock the info the run has just
// reserved, before the run holds it, and keep it: the run waits for it a
// bounded time, never without end, and keeps its item under the next name;
// the reservation stays, empty, with whoever holds it.
TEST(TrashThatMeets, AReservationLockedByAnotherAsItIsMadeIsLeftToItAndTheNextNameTaken) {
  const fs::path world = win32test::world_folder();
  const fs::path trash = world / "Trash";
  const fs::path dir = world / "drive_c" / "locked";
  fs::remove_all(trash);
  fs::remove_all(dir);
  fs::create_directories(trash / "info");
  fs::create_directories(trash / "files");
  write_file(dir / "plug.so", "old");
  write_file(dir / "new.so", "new");
  int result = -1;
  bool locked = false, waited_for = false;
  {
    const LockedAsOpened other(trash / "info", "plug.so.trashinfo");
    if (!other.why().empty()) GTEST_SKIP() << other.why();
    // As on FUSE exFAT: the reservation is made with O_EXCL and filled then.
    act_as_on_fuse_exfat();
    result = move_recycling(dir / "new.so", dir / "plug.so");
    win32test::clear_injected_failures();
    locked = other.locked();
    waited_for = other.waited_for();
  }
  EXPECT_TRUE(locked) << "the reservation was never locked as it was opened";
  EXPECT_FALSE(waited_for) << "the run waited without end for a reservation another held";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(read_file(dir / "plug.so"), "new");
  EXPECT_EQ(read_file(trash / "files" / "plug.so.2"), "old");
  EXPECT_NE(read_file(trash / "info" / "plug.so.2.trashinfo").find(path_line(dir / "plug.so")),
            std::string::npos);
  EXPECT_TRUE(fs::exists(trash / "info" / "plug.so.trashinfo"));
  EXPECT_EQ(read_file(trash / "info" / "plug.so.trashinfo"), "");
  EXPECT_FALSE(fs::exists(fs::symlink_status(trash / "files" / "plug.so")));
}

// A disk without hard links and without a rename that keeps what is at a
// name (FUSE exFAT): the info's name is reserved as the trash's convention
// has it and the old file kept by a copy, in an entry a reader lists whole.
// The second move finds the first entry taken by another file and keeps
// its old file in the next.
TEST(TrashThatMeets, ADiskWithoutHardLinksOrANoReplaceRenameKeepsTheOldFileInAWholeEntry) {
  const fs::path world = win32test::world_folder();
  const fs::path trash = world / "Trash";
  const fs::path dir = world / "drive_c" / "exfat";
  fs::remove_all(trash);
  write_file(dir / "plug.so", "old");
  for (const char* round : {"new", "newer"}) {
    SCOPED_TRACE(round);
    write_file(dir / "new.so", round);
    act_as_on_fuse_exfat();
    EXPECT_EQ(move_recycling(dir / "new.so", dir / "plug.so"), 0);
    win32test::clear_injected_failures();
    EXPECT_EQ(read_file(dir / "plug.so"), round);
  }
  std::string faults;
  std::vector<std::string> kept;
  for (const testsupport::TrashEntry& e : testsupport::listed_entries(trash, faults)) {
    EXPECT_EQ(e.path, (dir / "plug.so").string());
    kept.push_back(e.name + "=" + e.content);
  }
  EXPECT_EQ(faults, "");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"plug.so.2=new", "plug.so=old"}));
  // Nothing of the writing is left in the trash's folder.
  for (const fs::directory_entry& e : fs::directory_iterator(trash))
    EXPECT_TRUE(e.path().filename() == "files" || e.path().filename() == "info") << e.path();
}

// An empty info (a reservation whose writing ended before it was written)
// that no run holds any more is filled by the next entry, not left as an
// entry no reader can list; one as young as another program's writing of
// it may be is passed over.
TEST(TrashThatMeets, AnEmptyReservationOfAnEndedRunIsFilledWhenItIsNoLongerYoung) {
  const fs::path world = win32test::world_folder();
  const fs::path trash = world / "Trash";
  const fs::path dir = world / "drive_c" / "empty";
  for (const bool old_enough : {true, false}) {
    SCOPED_TRACE(old_enough ? "old enough" : "young");
    fs::remove_all(trash);
    fs::remove_all(dir);
    write_file(dir / "plug.so", "old");
    write_file(dir / "new.so", "new");
    const fs::path reserved = trash / "info" / "plug.so.trashinfo";
    write_file(reserved, "");
    fs::create_directories(trash / "files");
    // An hour either way: however long the machine takes, one is old and the other young.
    const auto written = fs::last_write_time(reserved);
    fs::last_write_time(reserved, old_enough ? written - std::chrono::hours(1) : written + std::chrono::hours(1));

    EXPECT_EQ(move_recycling(dir / "new.so", dir / "plug.so"), 0);
    const std::string kept_in = old_enough ? "plug.so" : "plug.so.2";
    EXPECT_EQ(read_file(trash / "files" / kept_in), "old");
    EXPECT_NE(read_file(trash / "info" / (kept_in + ".trashinfo")).find(path_line(dir / "plug.so")),
              std::string::npos);
    if (!old_enough) {
      EXPECT_EQ(read_file(reserved), "");
    }
  }
}

// Another user (nobody) makes a link at the name being replaced and removes
// it again, every 0 to 80 microseconds, in a sticky folder open to all, as
// the install's folder may be: each move still puts its file in place,
// whether it meets the link there, gone, or back again.
TEST(TrashThatMeets, AnItemMadeAndRemovedAtTheNameOverAndOverNeverFailsTheMove) {
  const struct passwd* nobody = getpwnam("nobody");
  if (getuid() != 0 || !nobody) GTEST_SKIP() << "another user's link needs root and the user nobody";
  const uid_t other = nobody->pw_uid;
  const gid_t other_group = nobody->pw_gid;
  const fs::path world = win32test::world_folder();
  const fs::path dir = world / "drive_c" / "shared";
  fs::create_directories(dir);
  ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
  const int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir_fd, 0);
  // The other user works through a descriptor of the folder, since the
  // world's own folders are not theirs to pass.
  const pid_t flipper = fork();
  ASSERT_GE(flipper, 0);
  if (flipper == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (setgroups(0, nullptr) != 0 || setresgid(other_group, other_group, other_group) != 0 ||
        setresuid(other, other, other) != 0)
      _exit(2);
    unsigned seed = static_cast<unsigned>(getpid());
    const auto pause = [&seed] {
      seed = seed * 1103515245u + 12345u;
      const long wait_ns = static_cast<long>((seed >> 8) % 80000);
      struct timespec start, now;
      clock_gettime(CLOCK_MONOTONIC, &start);
      do clock_gettime(CLOCK_MONOTONIC, &now);
      while ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) < wait_ns);
    };
    for (;;) {
      symlinkat("elsewhere", dir_fd, "plug.so");
      pause();
      unlinkat(dir_fd, "plug.so", 0);
      pause();
    }
  }
  close(dir_fd);
  constexpr int kRounds = 200;
  int failed = 0;
  std::string reasons;
  for (int round = 0; round < kRounds; ++round) {
    const fs::path source = world / "drive_c" / ("new" + std::to_string(round) + ".so");
    write_file(source, "new");
    if (const int err = move_recycling(source, dir / "plug.so")) {
      ++failed;
      reasons += std::to_string(err) + " ";
      fs::remove(source);
    }
    // The file is the run's own now, and nobody cannot remove it from the
    // sticky folder: it goes for the next round.
    fs::remove(dir / "plug.so");
  }
  kill(flipper, SIGKILL);
  int status = 0;
  waitpid(flipper, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the other user's process ended by itself: " << status;
  EXPECT_EQ(failed, 0) << "moves failed with: " << reasons;
}

// What a traced child told and how it ended.
struct Traced {
  bool acted = false;        // `at` acted, and the child ran on untraced
  bool told = false;         // the child wrote its answer
  DWORD answer[2] = {1, 0};  // what `work` answered
  int status = 0;
};

// Runs `work` in a child the test traces: each system call of the child
// stops it twice (on its way in and out), and `at` sees each stop; the
// first time it answers that it acted there (as another process would act
// at that instant), the child runs on untraced.
Traced traced_run(const std::function<std::array<DWORD, 2>()>& work,
                  const std::function<bool(pid_t child, const struct __ptrace_syscall_info& call)>& at) {
  Traced run;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return run;
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(3);
    raise(SIGSTOP);
    const std::array<DWORD, 2> answer = work();
    _exit(write(report[1], answer.data(), sizeof(DWORD) * 2) == sizeof(DWORD) * 2 ? 0 : 4);
  }
  close(report[1]);
  bool started = false;
  while (waitpid(child, &run.status, 0) == child && WIFSTOPPED(run.status)) {
    const int sig = WSTOPSIG(run.status);
    if (sig == SIGSTOP && !started) {
      started = true;
      ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
      ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
      continue;
    }
    if (sig != (SIGTRAP | 0x80)) {
      ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(static_cast<long>(sig)));
      continue;
    }
    struct __ptrace_syscall_info info {};
    ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info);
    if (at(child, info)) {
      run.acted = true;
      ptrace(PTRACE_DETACH, child, nullptr, nullptr);
      continue;
    }
    ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
  }
  run.told = read(report[0], run.answer, sizeof run.answer) == sizeof run.answer;
  close(report[0]);
  if (!WIFEXITED(run.status)) waitpid(child, &run.status, 0);
  return run;
}

// The text at `address` in the traced child (a name it hands a call).
std::string text_in(pid_t child, unsigned long long address) {
  std::string text;
  while (text.size() < PATH_MAX) {
    errno = 0;
    const long word = ptrace(PTRACE_PEEKDATA, child, reinterpret_cast<void*>(address + text.size()), nullptr);
    if (errno != 0) return text;
    const char* bytes = reinterpret_cast<const char*>(&word);
    for (size_t i = 0; i < sizeof word; ++i) {
      if (bytes[i] == '\0') return text;
      text += bytes[i];
    }
  }
  return text;
}

// A copy across disks is renamed over its target, and in the instant after
// another file is renamed over the target (as another user who may rename
// in that folder can): the move is not reported done, since the file at
// the target is not the one it wrote. The move runs in a child the test
// traces, stopped as its first rename returns.
TEST(TrashThatMeets, AFileRenamedOverTheTargetJustAfterTheCopysRenameFailsTheMove) {
  const fs::path world = win32test::world_folder();
  const fs::path dir = world / "drive_c" / "after";
  fs::remove_all(dir);
  write_file(dir / "plug.so", "old");
  write_file(dir / "theirs", "theirs");
  write_file(world / "drive_c" / "after-new.so", "new");
  bool entered_rename = false;
  const Traced run = traced_run(
      [] {
        win32test::inject_failure("MoveFileExW.cross_device", ERROR_NOT_SAME_DEVICE, 1);
        const BOOL moved = MoveFileExW(u"C:\\after-new.so", u"C:\\after\\plug.so",
                                       MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING);
        return std::array<DWORD, 2>{static_cast<DWORD>(moved), GetLastError()};
      },
      [&](pid_t, const struct __ptrace_syscall_info& info) {
        // The first rename's way out is where the other user acts.
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
          const auto nr = static_cast<long>(info.entry.nr);
          entered_rename = nr == SYS_renameat || nr == SYS_renameat2
#ifdef SYS_rename
                           || nr == SYS_rename
#endif
              ;
          return false;
        }
        if (info.op != PTRACE_SYSCALL_INFO_EXIT || !entered_rename) return false;
        fs::rename(dir / "theirs", dir / "plug.so");
        return true;
      });
  ASSERT_TRUE(run.acted) << "the child made no rename";
  ASSERT_TRUE(run.told) << "the child ended without telling (status " << run.status << ")";
  EXPECT_EQ(run.answer[0], static_cast<DWORD>(FALSE)) << "the move was reported done with another's file at the target";
  EXPECT_EQ(run.answer[1], static_cast<DWORD>(ERROR_FILE_INVALID));
  EXPECT_EQ(read_file(dir / "plug.so"), "theirs");
  fs::remove_all(dir);
  fs::remove(world / "drive_c" / "after-new.so");
}

// On a disk without unnamed files an info is written under a temporary
// name in the trash folder before it gets its own; where that name is
// taken (another run holds its reservation) the written info goes, and
// only while the temporary name still holds it: a file renamed over that
// name meanwhile stays. The move runs in a child the test traces, stopped
// as it reserves the taken name.
TEST(TrashThatMeets, AFileRenamedOverAnInfosTemporaryNameStaysWhenTheInfoGoes) {
  const fs::path world = win32test::world_folder();
  const fs::path trash = world / "Trash";
  const fs::path dir = world / "drive_c" / "dropped";
  fs::remove_all(trash);
  fs::remove_all(dir);
  write_file(dir / "plug.so", "old");
  write_file(dir / "new.so", "new");
  write_file(world / "theirs", "theirs");
  const Reservation other(trash, dir / "plug.so", dir / "plug.so", true);
  std::string temporary;
  const Traced run = traced_run(
      [&] {
        act_as_on_fuse_exfat();
        const int result = move_recycling(dir / "new.so", dir / "plug.so");
        return std::array<DWORD, 2>{static_cast<DWORD>(result), 0};
      },
      [&](pid_t child, const struct __ptrace_syscall_info& info) {
        // The reservation of the taken name, made with O_CREAT: the info is
        // written whole under its temporary name by then.
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY || static_cast<long>(info.entry.nr) != SYS_openat ||
            (info.entry.args[2] & O_CREAT) == 0 || text_in(child, info.entry.args[1]) != "plug.so.trashinfo")
          return false;
        for (const fs::directory_entry& e : fs::directory_iterator(trash))
          if (e.path().filename().string().starts_with(".velbrin-")) temporary = e.path().filename().string();
        if (!temporary.empty()) fs::rename(world / "theirs", trash / temporary);
        return true;
      });
  ASSERT_TRUE(run.acted) << "the child reserved no info at the taken name";
  ASSERT_FALSE(temporary.empty()) << "no info was written under a temporary name";
  ASSERT_TRUE(run.told) << "the child ended without telling (status " << run.status << ")";
  EXPECT_EQ(run.answer[0], 0u);
  EXPECT_EQ(read_file(trash / temporary), "theirs") << "the file renamed over the info's temporary name was removed";
  EXPECT_EQ(read_file(dir / "plug.so"), "new");
  EXPECT_EQ(read_file(trash / "files" / "plug.so.2"), "old");
  EXPECT_EQ(read_file(trash / "info" / "plug.so.trashinfo"), other.text());
  fs::remove_all(trash);
  fs::remove_all(dir);
}

// On a real FUSE exFAT disk a Linux user's replace keeps the old file in
// that disk's own trash ($topdir/.Trash-$uid), in an entry a trash reader
// lists and can restore, update after update; nothing of the work is left.
TEST(TrashThatMeets, OnARealExfatDiskTheOldFileGoesToThatDisksTrash) {
  const fs::path world = win32test::world_folder();
  const fs::path disk = world / "disk";
  const fs::path plugins = disk / "plugins";
  {
    // As a desktop mounts a stick (no hard links, no rename that keeps what
    // is at a name), its folders private to the user.
    const testsupport::FuseDisk exfat(testsupport::FuseDisk::kExfat, world / "exfat.img", disk, "uid=0,gid=0,umask=077",
                                      16);
    if (!exfat.why().empty()) GTEST_SKIP() << exfat.why();
    const testsupport::LinuxUser user((world / "home").string());
    fs::create_directories(plugins);
    write_file(plugins / "plug.so", "old");
    for (const char* round : {"new", "newer"}) {
      SCOPED_TRACE(round);
      const fs::path source = world / "home" / "new.so";
      write_file(source, round);
      EXPECT_EQ(move_recycling(source, plugins / "plug.so"), 0);
      EXPECT_EQ(read_file(plugins / "plug.so"), round);
    }
    std::string faults;
    std::vector<std::string> kept;
    const fs::path trash = disk / (".Trash-" + std::to_string(getuid()));
    for (const testsupport::TrashEntry& e : testsupport::listed_entries(trash, faults)) {
      EXPECT_EQ(e.path, (plugins / "plug.so").string());
      kept.push_back(e.name + "=" + e.content);
    }
    EXPECT_EQ(faults, "");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"plug.so.2=new", "plug.so=old"}));
    std::string left;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(disk))
      if (e.path().filename().string().find(".velbrin") != std::string::npos ||
          e.path().filename().string().find(".mv") != std::string::npos)
        left += e.path().string() + "\n";
    EXPECT_EQ(left, "");
  }
  std::error_code ignored;
  fs::remove_all(disk, ignored);
  fs::remove(world / "exfat.img", ignored);
}

}  // namespace
