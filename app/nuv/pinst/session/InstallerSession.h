// How the installer program meets its user on this build, set up beside the
// Engine when the program runs: the page driver acting on the window with
// the input file the environment names, each page saved as a picture, and
// the dialogs answered where the user is.
//
// - On a display (DISPLAY reachable, VELBRIN_HEADLESS unset, empty or
//   "0"): the window is an X window; the driver's steps, when a file is
//   named, go to it as XTest events; message boxes and the folder chooser
//   are windows.
// - Headless: the steps (by default the accept input the program carries)
//   are injected; message boxes and the folder chooser are the terminal's
//   (a box with one button is printed there and answered by it). A page
//   left waiting with no step for it (the steps are spent, or a batch's
//   click missed) ends the run with exit code 1 and one line naming the
//   page and the line.
// - Either way the folder field shows and takes folders in the user's own
//   form (win32::path_for_user): Linux paths outside the emulated world.
//
// Environment: VELBRIN_INSTALLER_INPUT names the input file (InputSteps.h);
// VELBRIN_INSTALLER_PAGES, when set, the folder of the pictures
// (welcome.png, licence.png, folder.png, install.png, end.png); unset, no
// page is pictured. A picture that cannot be written is a warning on
// standard error and changes nothing else. GUI thread.
//
// The program's entry sets one up for the process (install.h):
//
//   static nuv::pinst::session::InstallerSession session;
//   nuv::pinst::Application::set_engine_attendant(&session);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "PageDriver.h"

struct HWND__;

namespace nuv::pinst::session {

class XTestInput;

class InstallerSession : public nuv::pinst::EngineAttendant {
 public:
  InstallerSession();
  ~InstallerSession() override;

  void attach(nuv::pinst::Engine& engine) override;
  void detach() override;
  int get_exit_code() const override { return _failed ? 1 : 0; }

  // Whether the installer's windows show on a display: VELBRIN_HEADLESS
  // unset, empty or "0", and the display DISPLAY names answers.
  static bool display_reachable();

 private:
  void fail(const std::string& why);
  // The render thread has drawn and presented every drawing change so far,
  // and no repaint waits.
  static bool drawn();
  // Drawn, no transition under way, and the window's pixels unchanged over
  // a few frames the render thread drew since.
  bool still(HWND__* window);
  // Ends a look at a page: the next one starts afresh; true.
  bool done_looking();
  // The Engine's current window when it is shown, else null.
  HWND__* window() const;
  // The window as the user sees it: on the display, or the window system's copy.
  bool shoot(HWND__* window, PageDriver::Shot& shot);

  nuv::pinst::Engine* _engine = nullptr;
  bool _on_display = false;
  bool _failed = false;
  std::unique_ptr<PageDriver> _driver;
  std::unique_ptr<XTestInput> _xtest;
  std::vector<uint32_t> _last_pixels;
  bool _looking = false;  // at a page not yet taken as still
  // Frames as the render thread counts them (VideoThread::get_nbr_frames).
  std::uint64_t _first_looked_frame = 0;
  std::uint64_t _same_since_frame = 0;  // _last_pixels first seen settled
};

}  // namespace nuv::pinst::session
