// The installer program's session with its user (InstallerSession.h), set
// up before WinMain runs the application.
#include "InstallerSession.h"

namespace {

struct Hook {
  Hook() { nuv::pinst::Application::set_engine_attendant(&session); }
  pinst_driver::InstallerSession session;
};

Hook hook;

}  // namespace
