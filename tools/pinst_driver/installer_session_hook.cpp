// The installer program's session with its user (InstallerSession.h), set
// up before WinMain runs the application.
#include "InstallerSession.h"
#include "nuv/util/LogPathShown.h"
#include "win32_testing.h"

namespace {

struct Hook {
  Hook() {
    nuv::pinst::Application::set_engine_attendant(&session);
    // The log's path as its user reads paths (a Linux path outside the emulated world).
    nuv::util::set_log_path_shown(&win32test::path_for_user);
  }
  pinst_driver::InstallerSession session;
};

Hook hook;

}  // namespace
