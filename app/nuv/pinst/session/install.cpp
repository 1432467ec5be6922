#include "install.h"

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
}

}  // namespace nuv::pinst::session
