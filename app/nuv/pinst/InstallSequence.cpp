#include "InstallSequence.h"

#include "nuv/util/log_fmt.h"

namespace nuv::pinst {

void InstallSequence::describe(const std::string& pack, const std::string& path, const std::string& rsrc,
                               const std::string& rc_id, const std::string& rights, int weight) {
  _describe_map[pack].push_back(FileDesc{path, rsrc, rc_id, rights, weight});
}

void InstallSequence::substitute(const std::string& pattern, const std::string& replacement) {
  _substitution_map[pattern] = replacement;
}

void InstallSequence::trash(const std::string& pack, const std::string& path) { _trash_map[pack].push_back(path); }

bool InstallSequence::install(const std::vector<std::string>& packs) {
  (void)_engine_ptr;
  util::log_fmt(2, NUV_LOG_SRC, __LINE__, "install(): %1% pack(s) not installed, writing is not available.",
                static_cast<int>(packs.size()));
  return false;
}

}  // namespace nuv::pinst
