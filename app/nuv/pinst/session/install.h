// Sets up the installer program's session with its user (InstallerSession.h)
// for the rest of the process: the Application gives it each Engine, and the
// log's path is shown as its user reads paths. Called once, first thing in
// the installer program's entry, before the log is opened.
#pragma once

namespace nuv::pinst::session {

void install();

}  // namespace nuv::pinst::session
