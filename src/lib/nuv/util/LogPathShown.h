// How the log's path is shown when LogMgr::open_log names it on standard
// output: as the system writes it unless a program whose users read paths
// in another form says how (set before the log is opened).
#pragma once

#include <string>

namespace nuv::util {

typedef std::string (*LogPathShown)(const std::string& path);
void set_log_path_shown(LogPathShown shown);

}  // namespace nuv::util
