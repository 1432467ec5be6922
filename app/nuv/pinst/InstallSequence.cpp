#include "InstallSequence.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "Engine.h"
#include "PathExpander.h"
#include "PrivilegedOp.h"
#include "nuv/sys/File.h"
#include "nuv/sys/FileRefFactory.h"
#include "nuv/sys/FileRefOp.h"
#include "nuv/sys/Guid.h"
#include "nuv/sys/ResourceLoader.h"
#include "nuv/util/FileOp.h"
#include "nuv/util/log_fmt.h"

namespace nuv::pinst {

void InstallSequence::describe(const std::string& pack, const std::string& path, const std::string& rsrc,
                               const std::string& rc_id, const std::string& rights, int weight) {
  _describe_map[pack].push_back(FileDesc{path, rsrc, rc_id, rights, weight});
}

void InstallSequence::substitute(const std::string& pattern, const std::string& replacement) {
  // What a pattern stands for is a folder chosen outside the install; the
  // names the described paths add below it are the install's own. It is
  // kept, and chosen, in one form, by name: however the user spelled it,
  // every path built from it names the folder the user named.
  const std::string folder = util::FileOp::plain_path(replacement);
  _substitution_map[pattern] = folder;
  _engine_ptr->folder_chosen(pattern, folder);
}

void InstallSequence::trash(const std::string& pack, const std::string& path) { _trash_map[pack].push_back(path); }

namespace {

// A path as the install compares targets with recycled items: one kind of
// separator, none doubled or trailing (the scripts build one with "/" and
// the other with "\\" from the same folder).
std::string comparable(const std::string& path) {
  std::string out;
  for (char c : path) {
    const char d = c == '/' ? '\\' : c;
    if (d == '\\' && !out.empty() && out.back() == '\\' && out.size() > 1) continue;
    out += d;
  }
  while (out.size() > 1 && out.back() == '\\') out.pop_back();
  return out;
}

// A path the install acts on: resolved, then by name (the scripts build the
// recycled paths from the folder as the user typed it).
int resolved_place(const InstallSequence& sequence, std::string& out, const std::string& pattern) {
  const int result = sequence.resolve_path(out, pattern);
  if (result == 0) out = util::FileOp::plain_path(out);
  return result;
}

}  // namespace

bool InstallSequence::install(const std::vector<std::string>& packs) {
  if (get_temporary() != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "Installation cancelled by user");
    return false;
  }
  // Running is set only from rest: an install after `close` is refused, and a
  // cancel that came before this install began is not taken for its own.
  int state = _state.load(std::memory_order_acquire);
  do {
    if (state & kClosed) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__, "Installation cancelled by user");
      return false;
    }
  } while (!_state.compare_exchange_weak(state, kRunning, std::memory_order_acq_rel, std::memory_order_acquire));

  bool result = true;
  _total = compute_total_weight(packs);
  _accumulated = 0;
  const std::set<std::string> targets = targets_of(packs);
  _replaced.clear();
  for (const std::string& pack : packs) {
    auto found = _trash_map.find(pack);
    if (found == _trash_map.end()) continue;
    // Targets of this install stay until their new file replaces them.
    for (auto it = found->second.begin(); it != found->second.end();) {
      std::string path;
      if (resolved_place(*this, path, *it) == 0 && targets.count(comparable(path)) != 0) {
        _replaced.insert(comparable(path));
        it = found->second.erase(it);
      } else {
        ++it;
      }
    }
    result = erase_pack(found->second) && result;
    _trash_map.erase(found);
  }
  for (const std::string& pack : packs) {
    auto found = _describe_map.find(pack);
    if (found == _describe_map.end()) continue;
    result = complete_pack(found->second) && result;
    _describe_map.erase(found);
  }
  // An item whose new file was not written stays where it is.
  _replaced.clear();
  const int ended = _state.fetch_and(kClosed, std::memory_order_acq_rel);
  if (ended & kCancelled) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "Installation cancelled by user");
    result = false;
  }
  return result;
}

bool InstallSequence::cancel() {
  int state = _state.load(std::memory_order_acquire);
  do {
    if (!(state & kRunning)) return false;
  } while (!_state.compare_exchange_weak(state, state | kCancelled, std::memory_order_acq_rel,
                                         std::memory_order_acquire));
  return true;
}

void InstallSequence::close() {
  int state = _state.load(std::memory_order_acquire);
  while (!_state.compare_exchange_weak(state, state | kClosed | ((state & kRunning) ? kCancelled : 0),
                                       std::memory_order_acq_rel, std::memory_order_acquire)) {
  }
}

bool InstallSequence::running() const {
  return (_state.load(std::memory_order_acquire) & (kRunning | kCancelled)) == kRunning;
}

std::set<std::string> InstallSequence::targets_of(const std::vector<std::string>& packs) const {
  std::set<std::string> targets;
  for (const std::string& pack : packs) {
    auto found = _describe_map.find(pack);
    if (found == _describe_map.end()) continue;
    for (const FileDesc& file : found->second) {
      std::string path;
      if (resolved_place(*this, path, file.path) == 0) targets.insert(comparable(path));
    }
  }
  return targets;
}

int InstallSequence::get_temporary() {
  sys::FileRefSPtr temporary;
  try {
    temporary = sys::FileRefFactory::get_temporary();
  } catch (const std::exception&) {
  }
  if (!temporary) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "sys::FileRefFactory::get_temporary failed");
    return -1;
  }
  _temporary_folder = temporary->get_path();
  if (_temporary_folder.empty() || (_temporary_folder.back() != '\\' && _temporary_folder.back() != '/'))
    _temporary_folder += '\\';
  return 0;
}

int64_t InstallSequence::compute_total_weight(const std::vector<std::string>& packs) const {
  int64_t total = 0;
  for (const std::string& pack : packs) {
    auto found = _describe_map.find(pack);
    if (found == _describe_map.end()) continue;
    for (const FileDesc& file : found->second) total += file.weight;
  }
  return total;
}

// With nothing to weigh the bar stays at 0 rather than dividing by it.
void InstallSequence::report(double done) {
  const double fraction = _total > 0 ? done / static_cast<double>(_total) : 0.0;
  _engine_ptr->notify_progress(static_cast<float>(std::clamp(fraction, 0.0, 1.0)));
}

bool InstallSequence::erase_pack(std::list<std::string>& paths) {
  bool result = true;
  while (!paths.empty() && running()) {
    const bool step = execute_erase(paths.front());
    paths.pop_front();
    result = step && running() && result;
  }
  return result;
}

bool InstallSequence::execute_erase(const std::string& pattern) {
  std::string path;
  if (resolved_place(*this, path, pattern) != 0) return false;
  bool exists = false;
  try {
    exists = sys::File::exist(path.c_str(), sys::File::Kind_FILE | sys::File::Kind_DIR);
  } catch (const std::exception&) {
  }
  if (!exists) {
    util::log_fmt(4, NUV_LOG_SRC, __LINE__, "execute_erase : %1% does not exists", path.c_str());
    return true;
  }
  if (_engine_ptr->use_privileged_op().trash(path) != 0) {
    util::log_fmt(4, NUV_LOG_SRC, __LINE__, "execute_erase : move to trash failed for %1%", path.c_str());
    return false;
  }
  return true;
}

bool InstallSequence::complete_pack(std::list<FileDesc>& files) {
  bool result = true;
  while (!files.empty() && running()) {
    const bool step = complete(files.front());
    files.pop_front();
    result = step && running() && result;
  }
  return result;
}

bool InstallSequence::complete(const FileDesc& file) {
  PrivilegedOp& op = _engine_ptr->use_privileged_op();
  std::string temporary, target;
  // Why the first failing step failed, in the system's words.
  std::string reason;
  _temporary_error = 0;
  _temporary_made = false;
  bool ok = move_to_temp(file.rsrc, file.rc_id, file.weight, temporary) == 0;
  if (!ok) {
    reason = _temporary_error != 0 ? PrivilegedOp::system_reason(_temporary_error) + " (" + _engine_ptr->path_for_user(temporary) + ")"
                                   : "the installer does not carry it";
  }
  if (ok) {
    ok = resolved_place(*this, target, file.path) == 0;
    if (!ok) reason = "its folder is not known on this system";
  }
  if (ok) {
    const int code = op.create_parent_dirs(target);
    if (code != 0) {
      reason = PrivilegedOp::system_reason(PrivilegedOp::last_system_error());
      util::log_fmt(2, NUV_LOG_SRC, __LINE__, "complete for %1% failed with error %2%", target.c_str(), code);
      ok = false;
    }
  }
  // The rights go to the file the install wrote, while it is still its own
  // private temporary file with one name: granted at the target, after the
  // move, they would go to whatever another user had put at that name by
  // then. The move keeps them, and a file refused its rights never reaches
  // its target.
  if (ok) {
    const int code = set_rights(temporary, file.rights);
    if (code != 0) {
      reason = PrivilegedOp::system_reason(PrivilegedOp::last_system_error());
      util::log_fmt(2, NUV_LOG_SRC, __LINE__, "set_rights %1% to %2% failed with error %3%", file.rights.c_str(),
                    target.c_str(), code);
      ok = false;
    }
  }
  if (ok) {
    const int code = move(target, temporary);
    if (code != 0) {
      reason = PrivilegedOp::system_reason(_move_error);
      util::log_fmt(2, NUV_LOG_SRC, __LINE__, "move %1% to %2% failed with error %3%", temporary.c_str(),
                    target.c_str(), code);
      ok = false;
    }
  }
  // A file not installed leaves nothing of its own in the temporary folder
  // (a file planted at the name beforehand was never opened as its own).
  if (!ok && _temporary_made) {
    try {
      if (sys::FileRefSPtr left = sys::FileRefFactory::from_utf8_path(temporary)) sys::FileRefOp::rm(*left);
    } catch (const std::exception&) {
    }
  }
  // A cancel is the user's own doing, no failure to explain.
  if (!ok && running()) tell_failure(file, reason);
  _accumulated += file.weight;
  report(static_cast<double>(_accumulated));
  return ok;
}

// The log holds every step; whoever runs the program reads the file that
// failed and why on one line of the standard error, as it names it.
void InstallSequence::tell_failure(const FileDesc& file, const std::string& reason) const {
  std::string target;
  if (resolved_place(*this, target, file.path) != 0) target = file.path;
  std::fprintf(stderr, "installer: %s was not installed: %s\n", _engine_ptr->path_for_user(target).c_str(),
               reason.c_str());
  std::fflush(stderr);
}

int InstallSequence::move_to_temp(const std::string& rsrc, const std::string& rc_id, int weight,
                                  std::string& temporary) {
  sys::Guid guid;
  if (guid.generate() != 0) return sys::Guid::ERR_GENERATE;
  std::string name;
  guid.to_string(name, false, false);
  temporary = _temporary_folder + name;

  std::vector<unsigned char> data;
  if (!sys::ResourceLoader::use_instance().load(rc_id, data)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "resource %1% - %2% not found", rsrc.c_str(), rc_id.c_str());
    return -1;
  }
  if (!running()) return -1;

  util::log_fmt(4, NUV_LOG_SRC, __LINE__, "Writing on disk, target %1%", temporary.c_str());
  sys::File file;
  // A fresh private file: never one planted under the name beforehand.
  const int opened =
      file.open(temporary.c_str(), sys::File::make_flags(false, true, true, false) | sys::File::Flag_EXCLUSIVE);
  if (opened != 0) {
    _temporary_error = PrivilegedOp::last_system_error();
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "file.open (move_to_temp) for %1% failed with error %2%",
                  temporary.c_str(), opened);
    return opened;
  }
  _temporary_made = true;
  const size_t size = data.size();
  util::log_fmt(5, NUV_LOG_SRC, __LINE__, "File size is %1%", static_cast<unsigned long>(size));
  int failure = 0;
  for (size_t offset = 0; offset < size && failure == 0 && running(); offset += kChunkSize) {
    const size_t count = std::min(static_cast<size_t>(kChunkSize), size - offset);
    failure = file.write(data.data() + offset, static_cast<int>(count));
    if (failure != 0) {
      _temporary_error = PrivilegedOp::last_system_error();
      util::log_fmt(2, NUV_LOG_SRC, __LINE__, "file.write (move_to_temp) for %1% failed with error %2%",
                    temporary.c_str(), failure);
    }
    const double share = static_cast<double>(weight) * static_cast<double>(offset + count) / static_cast<double>(size);
    report(static_cast<double>(_accumulated) + share);
  }
  const int closed = file.close();
  if (closed != 0) {
    if (_temporary_error == 0) _temporary_error = PrivilegedOp::last_system_error();
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "file.close (move_to_temp) for %1% failed with error %2%",
                  temporary.c_str(), closed);
    if (failure == 0) failure = closed;
  }
  if (failure == 0 && !running()) failure = -1;
  return failure;
}

int InstallSequence::move(const std::string& target, const std::string& source) {
  util::log_fmt(4, NUV_LOG_SRC, __LINE__, "Moving %1% to %2%", source.c_str(), target.c_str());
  PrivilegedOp& op = _engine_ptr->use_privileged_op();
  int code = 0;
  _move_error = 0;
  if (_replaced.erase(comparable(target)) != 0) {
    // Whatever is at the name, a link (even a dangling one) included.
    const bool found = PrivilegedOp::occupied(target);
    if (!found) util::log_fmt(4, NUV_LOG_SRC, __LINE__, "execute_erase : %1% does not exists", target.c_str());
    // Found or not, the shell's move with undo: where the name is free it
    // moves there without replacing, and what came there since the look is
    // kept in the recycle bin as what was found there would be.
    code = op.replace(target, source);
    if (code != 0) {
      _move_error = PrivilegedOp::last_system_error();
      if (found)
        util::log_fmt(4, NUV_LOG_SRC, __LINE__, "execute_erase : move to trash failed for %1%", target.c_str());
    }
  } else {
    code = op.move(target, source);
    // The look at the target below fails on its own when nothing is there
    // (a first install into a folder the user cannot write): the move's
    // reason is the one to tell.
    if (code != 0) _move_error = PrivilegedOp::last_system_error();
    // A read-only old document is refused to a plain move, as the system
    // keeps read-only files; where the user may replace it (its folder is
    // writable) it is replaced as the plug-in is, the old one kept in the
    // recycle bin.
    if (code != 0 && PrivilegedOp::read_only(target)) {
      util::log_fmt(4, NUV_LOG_SRC, __LINE__, "Moving %1% over the read-only %2%", source.c_str(), target.c_str());
      code = op.replace(target, source);
      _move_error = code != 0 ? PrivilegedOp::last_system_error() : 0;
    }
  }
  if (code != 0)
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "Moving %1% to %2% failed with error %3%", source.c_str(), target.c_str(),
                  code);
  return code;
}

int InstallSequence::set_rights(const std::string& path, const std::string& rights) {
  util::log_fmt(4, NUV_LOG_SRC, __LINE__, "Setting right %1% to %2%", rights.c_str(), path.c_str());
  PrivilegedOp& op = _engine_ptr->use_privileged_op();
  int code = 0;
  if (rights == "r") {
    code = op.set_rights_r(path);
  } else if (rights == "rx") {
    code = op.set_rights_rx(path);
  }
  if (code != 0) util::log_fmt(2, NUV_LOG_SRC, __LINE__, "Setting right to %1% failed with error %2%", path.c_str(), code);
  return code;
}

std::string InstallSequence::substituted(const std::string& text) const {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    bool replaced = false;
    for (const auto& [pattern, replacement] : _substitution_map) {
      if (pattern.empty() || text.compare(pos, pattern.size(), pattern) != 0) continue;
      out += replacement;
      pos += pattern.size();
      replaced = true;
      break;
    }
    if (!replaced) out += text[pos++];
  }
  return out;
}

int InstallSequence::resolve_path(std::string& out, const std::string& pattern) const {
  const size_t start = pattern.find("!WIN@[");
  const size_t end = start == std::string::npos ? std::string::npos : pattern.find("]!", start);
  if (end == std::string::npos) {
    out = substituted(pattern);
    return 0;
  }
  const std::string token = pattern.substr(start, end + 2 - start);
  std::string folder;
  bool found = false;
  if (PathExpander::expand_platform(folder, token, found) != 0 || !found) return -1;
  out = substituted(pattern.substr(0, start)) + folder + substituted(pattern.substr(end + 2));
  return 0;
}

}  // namespace nuv::pinst
