#include "install.h"

#include <cstdio>
#include <string>

#include "InstallerSession.h"
#include "nuv/util/LogPathShown.h"
#include "win32/user_paths.h"

namespace nuv::pinst::session {

void install() {
  // Lives to the process's end: the Application may hand it an Engine until then.
  static InstallerSession session;
  Application::set_engine_attendant(&session);
  // The log's path as its user reads paths (a Linux path outside the emulated world).
  nuv::util::set_log_path_shown(&win32::path_for_user);
  // A home the system's form cannot name holds no proposed folder and no
  // log: the user reads why before the pages ask for a folder.
  const std::string home_fault = win32::home_fault_text();
  if (!home_fault.empty()) {
    std::fprintf(stderr, "installer: %s No directory in it is proposed for the installation, and the log is kept "
                 "in the temporary folder.\n", home_fault.c_str());
    std::fflush(stderr);
  }
}

}  // namespace nuv::pinst::session
