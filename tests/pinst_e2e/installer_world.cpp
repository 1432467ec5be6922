/*
 * Describes the install targets and the emulated world they sit in, and checks what a run left
 * behind. `targets` reads the payload list once and pairs each built file with made-up old bytes,
 * which `make_world` lays out. The fault functions compare a world or folder against both
 * versions, the trash layout and the files' modes. Each returns its findings as lines or text,
 * empty when nothing is wrong. `snapshot` and `changes` record a tree and report what differs,
 * `SharedBase` gives tests a temporary folder every user may enter, and `typing_input` writes the
 * input that types folders into the folder page.
 */
#include "installer_world.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <stdexcept>
#include <iterator>

#include "payload_list.h"
#include "program_end.h"
#include "trash_entries.h"

namespace installer_e2e {

namespace fs = std::filesystem;

namespace {

const std::string kTrashedPlugin = "Velbrin_vstwin_x64.so";

// Keeps only the permission bits, with setuid, setgid and sticky; a path that cannot be stat'ed
// gives 0.
unsigned mode_of(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  // Creates any missing parent folders and replaces a file already there.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Whether `path` is a copy a killed run (`pid` given) staged beside a
// target ("<target>.mv<random>"; the run's name is private, so any such).
bool staged_by(const fs::path& path, long pid) {
  // Without a killed run, no staged copy is excused.
  if (pid <= 0) return false;
  const std::string name = path.filename().string();
  const size_t at = name.rfind(".mv");
  // Uses the last ".mv", which must be followed by at least one character, each a lowercase hex
  // digit: "x.so.mv3fa" passes, but "x.so.mv" and "x.so.mv3FA" do not.
  if (at == std::string::npos || at + 3 == name.size()) return false;
  for (size_t i = at + 3; i < name.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i])))
      return false;
  // The part before ".mv" must be a target's file name; resolving in a world rooted at "/" serves
  // only to get that name.
  for (const Target& t : targets())
    if (fs::path(name.substr(0, at)) == target_path("/", t).filename()) return true;
  return false;
}

}  // namespace

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> snapshot(const fs::path& root, const std::vector<fs::path>& skipped) {
  std::map<std::string, std::string> items;
  std::error_code error;
  // Errors, such as a missing root, end the walk quietly with what was gathered so far; skipped
  // paths are neither recorded nor descended into.
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    bool skip = false;
    for (const fs::path& s : skipped) skip = skip || it->path() == s;
    if (skip) {
      it.disable_recursion_pending();
      continue;
    }
    struct stat st {};
    // lstat describes a link itself, not what it leads to. Each item keeps the mode, the owner and
    // either the link's target or the file's bytes, so a change to any of them shows.
    lstat(it->path().c_str(), &st);
    std::string item = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " ";
    if (S_ISLNK(st.st_mode)) item += "-> " + fs::read_symlink(it->path()).string();
    if (S_ISREG(st.st_mode)) item += read_bytes(it->path());
    items[it->path().string()] = item;
  }
  return items;
}

std::string changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
  std::string out;
  // A path missing from `after` is reported gone, and a differing item changed; the second pass
  // finds paths found only in `after`.
  for (const auto& [path, item] : before) {
    auto found = after.find(path);
    if (found == after.end()) {
      out += path + " is gone\n";
    } else if (found->second != item) {
      out += path + " changed\n";
    }
  }
  for (const auto& [path, item] : after)
    if (!before.count(path)) out += path + " is new\n";
  return out;
}

std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

const std::vector<Target>& targets() {
  // Built once, on first use. The old bytes carry the resource id, so each target's old file
  // differs from the others'.
  static const std::vector<Target> all = [] {
    std::vector<Target> list;
    for (const install_test::PayloadFile& f : install_test::payload(PINST_PAYLOAD_LIST)) {
      Target t;
      t.rc_id = f.rc_id;
      t.is_plugin = f.rc_id == "Id_17";
      t.pattern = f.pattern;
      t.new_bytes = read_bytes(f.built);
      t.old_bytes = "an older release's " + f.rc_id + "\n";
      // The old plug-in as large as a real one: a copy of it takes several chunks.
      while (t.is_plugin && t.old_bytes.size() < (5u << 19)) t.old_bytes += t.old_bytes;
      list.push_back(std::move(t));
    }
    return list;
  }();
  return all;
}

const Target& plugin_target() {
  for (const Target& t : targets())
    if (t.is_plugin) return t;
  // Throws when the payload list names no plug-in; the checks below need one.
  throw std::runtime_error("no plug-in among the targets");
}

std::string built_file(const std::string& rc_id) {
  for (const install_test::PayloadFile& f : install_test::payload(PINST_PAYLOAD_LIST))
    if (f.rc_id == rc_id) return f.built;
  // Empty when no payload file has the id.
  return {};
}

fs::path host_path(const fs::path& world, const std::string& windows_path) {
  return world / "drive_c" / install_test::below_drive_c(windows_path);
}

fs::path target_path(const fs::path& world, const Target& target, const std::string& folder) {
  return host_path(world, install_test::resolved(target.pattern, folder));
}

void make_world(const fs::path& world) {
  std::error_code ignored;
  // Whatever an earlier run left is removed, so every target starts from its old bytes with
  // nothing beside it.
  fs::remove_all(world, ignored);
  fs::create_directories(world);
  for (const Target& t : targets()) write_bytes(target_path(world, t), t.old_bytes);
}

std::vector<std::string> old_or_new_faults(const fs::path& world, long killed_pid) {
  std::vector<std::string> faults;
  const fs::path trashed = world / "Trash" / "files" / kTrashedPlugin;
  std::set<fs::path> folders, paths;
  for (const Target& t : targets()) {
    const fs::path path = target_path(world, t);
    paths.insert(path);
    folders.insert(path.parent_path());
    // Each target must be there and be wholly old or wholly new; a torn file reports its size.
    if (!fs::exists(path)) {
      faults.push_back(path.string() + " is missing");
      continue;
    }
    const std::string bytes = read_bytes(path);
    if (bytes != t.old_bytes && bytes != t.new_bytes)
      faults.push_back(path.string() + " is torn (" + std::to_string(bytes.size()) + " bytes)");
    // Once the new plug-in is in place the old one is in the trash.
    if (t.is_plugin && bytes == t.new_bytes && read_bytes(trashed) != t.old_bytes)
      faults.push_back("the new plug-in is in place but the old one is not whole in the trash");
  }
  // Whatever sits under the trashed plug-in's name must be the old plug-in, whole.
  if (fs::exists(trashed)) {
    const std::string bytes = read_bytes(trashed);
    bool whole = false;
    for (const Target& t : targets())
      if (t.is_plugin && bytes == t.old_bytes) whole = true;
    if (!whole) faults.push_back("the trashed plug-in is not the old one whole");
  }
  // Any other file that is not a folder, in a target's folder, is a fault unless a killed run
  // staged it; a folder that cannot be read is passed over.
  for (const fs::path& folder : folders) {
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, error))
      if (!e.is_directory() && paths.count(e.path()) == 0 && !staged_by(e.path(), killed_pid))
        faults.push_back(e.path().string() + " is left beside the targets");
  }
  return faults;
}

std::vector<std::string> trash_faults(const fs::path& world) {
  std::vector<std::string> faults;
  const fs::path trash = world / "Trash";
  const Target& plugin = plugin_target();
  // Info files must name the plug-in's path in this world, percent-encoded.
  const std::string encoded = testsupport::percent_encoded(target_path(world, plugin).string());
  std::set<std::string> files, infos;
  std::error_code error;
  for (const fs::directory_entry& e : fs::directory_iterator(trash / "files", error)) files.insert(e.path().filename());
  for (const fs::directory_entry& e : fs::directory_iterator(trash / "info", error)) infos.insert(e.path().filename());
  // The old plug-in must sit in the trash under its own name, whole.
  if (read_bytes(trash / "files" / kTrashedPlugin) != plugin.old_bytes)
    faults.push_back("the old plug-in is not whole in the trash");
  for (const std::string& name : files) {
    const std::string bytes = read_bytes(trash / "files" / name);
    // A rerun after the new plug-in was in place recycles that one in turn.
    if (name.rfind(kTrashedPlugin, 0) != 0 || (bytes != plugin.old_bytes && bytes != plugin.new_bytes))
      faults.push_back("the trash holds " + name + ", not a plug-in");
    if (infos.count(name + ".trashinfo") == 0) faults.push_back("the trash's " + name + " has no info file");
  }
  for (const std::string& name : infos) {
    // ".trashinfo" has 10 characters, so "a.so.trashinfo" needs "a.so" among the files.
    if (name.size() < 10 || files.count(name.substr(0, name.size() - 10)) == 0) {
      faults.push_back("the trash's info file " + name + " has no item");
      continue;
    }
    const std::string info = read_bytes(trash / "info" / name);
    // Each info must start with the header, the plug-in's path and a DeletionDate line; the date
    // itself is not checked.
    if (info.rfind("[Trash Info]\nPath=" + encoded + "\nDeletionDate=", 0) != 0)
      faults.push_back("the trash info " + name + " is not the plug-in's: " + info);
  }
  // At most two items may be in the trash: the old plug-in and, after a rerun, the new one.
  if (files.size() > 2) faults.push_back("the trash holds " + std::to_string(files.size()) + " items");
  return faults;
}

std::vector<std::string> listed_entry_faults(const fs::path& world) {
  std::vector<std::string> faults;
  const fs::path trash = world / "Trash";
  const Target& plugin = plugin_target();
  std::error_code error;
  for (const fs::directory_entry& e : fs::directory_iterator(trash, error)) {
    const std::string name = e.path().filename();
    // Only the files and info folders may sit in the trash folder.
    if (name != "files" && name != "info") faults.push_back("the trash holds " + name + " beside its entries");
  }
  for (const fs::directory_entry& e : fs::directory_iterator(trash / "files", error)) {
    const std::string bytes = read_bytes(e.path());
    if (bytes != plugin.old_bytes && bytes != plugin.new_bytes)
      faults.push_back("the trash lists " + e.path().filename().string() + " torn (" + std::to_string(bytes.size()) +
                       " bytes)");
  }
  for (const fs::directory_entry& e : fs::directory_iterator(trash / "info", error))
    if (e.path().extension() != ".trashinfo" || read_bytes(e.path()).rfind("[Trash Info]\nPath=", 0) != 0)
      faults.push_back("the trash's info " + e.path().filename().string() + " is torn");
  return faults;
}

std::vector<std::string> all_new_faults(const fs::path& world, const std::string& folder) {
  std::vector<std::string> faults;
  for (const Target& t : targets()) {
    const fs::path path = target_path(world, t, folder);
    if (read_bytes(path) != t.new_bytes) faults.push_back(path.string() + " is not the new file");
    // A file that cannot be stat'ed has mode 0 and fails the readable check, and as the plug-in
    // the executable one too.
    const unsigned mode = mode_of(path);
    if ((mode & 0444) != 0444) faults.push_back(path.string() + " is not readable by all");
    if (t.is_plugin && (mode & 0111) != 0111) faults.push_back(path.string() + " is not executable by all");
    if (!t.is_plugin && (mode & 0111) != 0) faults.push_back(path.string() + " is executable, not being a program");
    if ((mode & 0002) != 0) faults.push_back(path.string() + " is writable by others");
  }
  return faults;
}

std::vector<std::string> untouched_faults(const fs::path& world) {
  std::vector<std::string> faults;
  size_t files = 0;
  // Counts regular files anywhere below the proposed folder; there must be exactly as many as
  // there are targets. The iterator throws when the folder is missing.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(host_path(world, kProposed)))
    if (e.is_regular_file()) ++files;
  if (files != targets().size())
    faults.push_back(std::to_string(files) + " files below the proposed folder, not " +
                     std::to_string(targets().size()));
  for (const Target& t : targets())
    if (read_bytes(target_path(world, t)) != t.old_bytes) faults.push_back(target_path(world, t).string() + " changed");
  if (fs::exists(world / "Trash" / "files" / kTrashedPlugin)) faults.push_back("the plug-in was trashed");
  return faults;
}

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

fs::path in_folder(const fs::path& folder, const Target& target) {
  // Drops the leading "!plugin_path!" and turns backslashes into slashes. The rest is then
  // appended to the folder's text with no separator added, so the pattern "!plugin_path!\a\b.so"
  // in folder "/x" gives "/x/a/b.so".
  std::string rest = target.pattern.substr(std::string("!plugin_path!").size());
  for (char& c : rest)
    if (c == '\\') c = '/';
  return fs::path(folder.string() + rest);
}

std::string placed_faults(const fs::path& folder) {
  std::string faults;
  for (const Target& t : targets()) {
    const fs::path path = in_folder(folder, t);
    // Each folder between the target and `folder` must be a real folder, not a link; the length
    // test ends the climb if the path never meets `folder`.
    for (fs::path up = path.parent_path(); up != folder && up.string().size() > folder.string().size();
         up = up.parent_path())
      if (!fs::is_directory(fs::symlink_status(up))) faults += up.string() + " is no real folder\n";
    // A link at the target's path fails even when it leads to the new bytes.
    if (!fs::is_regular_file(fs::symlink_status(path)) || read_bytes(path) != t.new_bytes)
      faults += path.string() + " is not the new file\n";
  }
  return faults;
}

void make_roots_own(const fs::path& folder) {
  write_text(folder / "readme.txt", "root's own readme\n");
  write_text(folder / "secret", "root's secret\n");
  // 0600: only the owner may read or write the secret.
  fs::permissions(folder / "secret", static_cast<fs::perms>(0600));
}

SharedBase::SharedBase(const std::string& name)
    : _path(fs::temp_directory_path() / ("velbrin-" + name + "-" + std::to_string(getpid()))) {
  // Registered for removal when the program ends, so the folder goes even if the destructor never
  // runs; the pid in the name keeps test processes apart.
  testsupport::remove_when_the_program_ends(_path);
  // A folder left by an earlier process that had the same pid is cleared first.
  fs::remove_all(_path);
  fs::create_directories(_path);
  // 0755 lets every user enter and read the folder, while only its owner may write there.
  fs::permissions(_path, static_cast<fs::perms>(0755));
}

SharedBase::~SharedBase() {
  std::error_code ignored;
  fs::remove_all(_path, ignored);
}

std::string typing_input(const std::vector<std::string>& folders) {
  // Clicks and waits twice. Then, for each folder, it clicks, selects all with ctrl+a, types the
  // folder, clicks and waits. A last click ends the input; with an empty list, no folder is typed.
  std::string text = "click 10 10\nwait\nclick 384 286\nwait\n";
  for (const std::string& folder : folders) text += "click 66 203\nkey ctrl+a\ntype " + folder + "\nclick 384 306\nwait\n";
  return text + "click 384 306\n";
}

}  // namespace installer_e2e
