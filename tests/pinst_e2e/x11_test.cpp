// The built installer on the test run's X display, its input as XTest
// events: a user's run through every page, the dialogs as windows of their
// own (the message box closed with Enter, the folder chooser answered by
// typing), a close request the window ignores, and pictures of the pages
// as the display shows them, equal to the headless ones.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PngFile.h"
#include "XTestInput.h"
#include "caller_locale.h"
#include "install_page.h"
#include "installer_child.h"
#include "installer_world.h"
#include "private_home.h"
#include "win32_testing.h"
#include "x11_waits.h"
#include "zenity_chooser.h"

namespace {

namespace fs = std::filesystem;
using installer_e2e::ChildEnd;
using installer_e2e::ChildOptions;
using Clock = std::chrono::steady_clock;

constexpr unsigned kReturnKey = 0x0D;  // the virtual key the input files call "enter"
// The folder chooser as it stood when an answer did not close it.
const fs::path kChooserPicture = fs::path(VELBRIN_BUILD_DIR) / "installer-chooser-unanswered.png";
// The installer's window when a dialog it should have shown did not come.
const fs::path kStuckPicture = fs::path(VELBRIN_BUILD_DIR) / "installer-dialog-missing.png";

// The windows looked through belong to other programs and come and go
// (zenity's, the installer's dialogs): one gone between the listing and the
// question is no error of the test.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

class InstallerOnDisplay : public testing::Test {
 protected:
  void SetUp() override {
    _display = XOpenDisplay(nullptr);
    ASSERT_NE(_display, nullptr) << "no X display: ./velbrin test starts Xvfb for these tests";
    XSetErrorHandler(&ignore_x_errors);
    ASSERT_TRUE(_input.open()) << "the X display has no XTest";
    // The installers started here inherit it: zenity keeps its recent files
    // and settings in a home below the world.
    _home.emplace(win32test::world_folder() + "/home");
  }
  void TearDown() override {
    if (_display) XCloseDisplay(_display);
    _home.reset();
  }

  // A top-level window of the display with that title, viewable; 0 none.
  ::Window find_window(const std::string& title) {
    ::Window root = DefaultRootWindow(_display), parent = 0, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (!XQueryTree(_display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) found = titled(children[i], title, 2);
    if (children) XFree(children);
    return found;
  }

  // Waits for the window; 0 when the child ended first or after a hang.
  ::Window wait_for_window(const std::string& title, installer_e2e::Child& child) {
    const auto deadline = testsupport::hang_deadline();
    while (Clock::now() < deadline && !child.ended()) {
      if (::Window w = find_window(title)) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }

  // What a window manager does for a new dialog: the pointer over it, the
  // keyboard to it; then waits until its client has read both.
  void give_keyboard(::Window w) {
    const XWindowAttributes a = attributes(w);
    _input.move_to(w, a.width / 2, a.height / 2);
    EXPECT_TRUE(x11_waits::until([&] { return x11_waits::pointer_over(_display, w); }));
    XSetInputFocus(_display, w, RevertToPointerRoot, CurrentTime);
    XSync(_display, False);
    EXPECT_TRUE(x11_waits::until([&] { return x11_waits::has_focus(_display, w); }));
    caught_up(w);
  }

  // Returns once the window's client has read every event sent to it so
  // far, where it answers pings (the folder chooser does); our own windows
  // take their events in order without it.
  void caught_up(::Window w) {
    if (x11_waits::answers_ping(_display, w)) {
      EXPECT_TRUE(x11_waits::caught_up(_display, w));
    }
  }

  // Types the folder's path into the chooser and accepts it as a user does
  // (zenity_chooser::answer); a chooser that does not take it is ended, so
  // the installer goes on and the test reports. "" once the chooser's
  // window has gone, else the step that did not come.
  std::string answer_chooser(::Window chooser, const std::string& path) {
    std::error_code ignored;
    fs::remove(kChooserPicture, ignored);
    // The installer proposes a folder: OK is live from the start.
    return zenity_chooser::answer(_display, chooser, path + "/", zenity_chooser::Settled::kAcceptLive,
                                  [&] { save_window(chooser, kChooserPicture); });
  }

  // A window's pixels as the display shows them, for a person to look at.
  void save_window(::Window w, const fs::path& path) {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (!_input.grab(w, width, height, pixels)) return;
    vsthost::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels = std::move(pixels);
    vsthost::write_png(path.string(), picture);
  }

  XWindowAttributes attributes(::Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(_display, w, &a);
    return a;
  }

  Display* _display = nullptr;
  nuv::pinst::session::XTestInput _input;
  std::optional<testsupport::PrivateHome> _home;

 private:
  // The window or one of its descendants down to `depth` (a window manager
  // may frame it), titled so and viewable.
  ::Window titled(::Window w, const std::string& title, int depth) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(_display, w, &a) || a.map_state != IsViewable) return 0;
    XTextProperty text{};
    bool match = false;
    if (XGetWMName(_display, w, &text) && text.value) {
      match = title == reinterpret_cast<const char*>(text.value);
      XFree(text.value);
    }
    if (match) return w;
    if (depth == 0) return 0;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (XQueryTree(_display, w, &root, &parent, &children, &count))
      for (unsigned i = 0; i < count && !found; ++i) found = titled(children[i], title, depth - 1);
    if (children) XFree(children);
    return found;
  }
};

// Threads that keep every core busy while they live: the installer's
// render thread then draws its frames far apart.
class BusyThreads {
 public:
  explicit BusyThreads(unsigned count) {
    for (unsigned i = 0; i < count; ++i)
      _threads.emplace_back([this] {
        while (!_stop.load(std::memory_order_relaxed)) {
        }
      });
  }
  ~BusyThreads() {
    _stop = true;
    for (std::thread& t : _threads) t.join();
  }

 private:
  std::atomic<bool> _stop{false};
  std::vector<std::thread> _threads;
};

bool same_picture(const fs::path& a, const fs::path& b, std::string& why) {
  vsthost::Picture pa, pb;
  if (!vsthost::read_png(a.string(), pa, &why) || !vsthost::read_png(b.string(), pb, &why)) return false;
  if (pa.width != pb.width || pa.height != pb.height) {
    why = "sizes differ";
    return false;
  }
  for (size_t i = 0; i < pa.pixels.size(); ++i)
    if ((pa.pixels[i] & 0xFFFFFF) != (pb.pixels[i] & 0xFFFFFF)) {
      why = "first difference at " + std::to_string(i % pa.width) + ", " + std::to_string(i / pa.width);
      return false;
    }
  return true;
}

// With busy threads beside it: a page stands still once no transition is
// under way and the render thread has drawn it unchanged for a few frames,
// however long those take, so a fade (the bar's glow easing out from where
// it stood) is pictured at its end, as headless.
TEST_F(InstallerOnDisplay, TheAcceptInputAsXTestEventsInstallsAndShowsWhatHeadlessShows) {
  const fs::path base = win32test::world_folder();
  // The headless pictures to compare with.
  ChildOptions headless;
  headless.world = base / "headless";
  headless.pages = fs::path(VELBRIN_BUILD_DIR) / "installer-pages-headless-ref";
  fs::remove_all(headless.pages);
  installer_e2e::make_world(headless.world);
  ASSERT_EQ(installer_e2e::Child(headless).wait().exit_code, 0);

  ChildOptions shown;
  shown.world = base / "display";
  shown.headless = false;
  shown.input = PINST_ACCEPT_INPUT;
  shown.pages = fs::path(VELBRIN_BUILD_DIR) / "installer-pages-x11";
  fs::remove_all(shown.pages);
  installer_e2e::make_world(shown.world);
  const BusyThreads busy(16);
  installer_e2e::Child child(shown);
  const ::Window window = wait_for_window("Installer", child);
  ASSERT_NE(window, 0u);
  // Centred on the screen.
  const XWindowAttributes a = attributes(window);
  int x = 0, y = 0;
  ::Window ignored = 0;
  XTranslateCoordinates(_display, window, DefaultRootWindow(_display), 0, 0, &x, &y, &ignored);
  EXPECT_EQ(a.width, 500);
  EXPECT_EQ(a.height, 350);
  EXPECT_EQ(x, (WidthOfScreen(a.screen) - 500) / 2);
  EXPECT_EQ(y, (HeightOfScreen(a.screen) - 350) / 2);

  const ChildEnd end = child.wait();
  ASSERT_EQ(end.exit_code, 0) << end.output;
  EXPECT_EQ(installer_e2e::join(installer_e2e::all_new_faults(shown.world)), "");
  for (const char* page : {"welcome.png", "licence.png", "end.png"}) {
    std::string why;
    EXPECT_TRUE(same_picture(shown.pages / page, headless.pages / page, why)) << page << ": " << why;
  }
  // The install page at its first progress, as the display showed it.
  EXPECT_EQ(installer_e2e::first_progress_fault(shown.pages / "install.png"), "");
}

// In each locale its user may run it in (the POSIX one and LC_ALL=C among
// them), the folder chooser answers with the folder named beyond ASCII the
// user typed, and the install goes there, no other folder made. A box that
// shows after the chooser went (a refused answer, a folder that is not
// there) is told at once.
TEST_F(InstallerOnDisplay, DialogsAreWindowsAndTheCloseRequestIsIgnored) {
  for (const testsupport::CallerLocale& locale : testsupport::kCallerLocales) {
    SCOPED_TRACE(locale.name);
    const testsupport::LocaleVariables variables(locale);
    ChildOptions options;
    options.world = fs::path(win32test::world_folder()) / "dialogs" / locale.name;
    options.headless = false;
    options.input = fs::path(INPUTS_DIR) / "x11_dialogs.txt";
    installer_e2e::make_world(options.world);
    const std::string chosen = "C:\\Audio\\M\u00fcsik";
    fs::create_directories(installer_e2e::host_path(options.world, chosen));
    installer_e2e::Child child(options);

    // "Invalid path", a window of its own, closed with Enter.
    const ::Window box = wait_for_window("Invalid path", child);
    if (!box) {
      // Where the run stood: the window as the display showed it, and the
      // pages pictured so far.
      if (const ::Window installer = find_window("Installer")) save_window(installer, kStuckPicture);
      std::string pictured;
      std::error_code ignored;
      for (const auto& entry : fs::directory_iterator(options.world / "pages", ignored))
        pictured += " " + entry.path().filename().string();
      ADD_FAILURE() << "no \"Invalid path\" box; pages pictured:" << pictured << "; the window: " << kStuckPicture;
    }
    ASSERT_NE(box, 0u) << child.wait().output;
    give_keyboard(box);
    _input.key({kReturnKey});

    // The folder chooser's window, answered by typing the folder's path.
    const std::string title = "Locate your VST plug-ins directory.";
    const ::Window chooser = wait_for_window(title, child);
    ASSERT_NE(chooser, 0u) << child.wait().output;
    const std::string host = installer_e2e::host_path(options.world, chosen).string();
    EXPECT_EQ(answer_chooser(chooser, host), "")
        << "the chooser, as it stood when it did not take the folder: " << kChooserPicture;
    x11_waits::Box after;
    x11_waits::until([&] { return child.ended() || (after = x11_waits::shown_box(_display)).window != 0; });
    if (after.window && !child.ended()) {
      save_window(after.window, kStuckPicture);
      ADD_FAILURE() << "the box \"" << after.title << "\" showed after the chooser went: " << kStuckPicture;
      child.kill_now();
    }

    const ChildEnd end = child.wait();
    ASSERT_EQ(end.exit_code, 0) << end.output;
    EXPECT_EQ(installer_e2e::join(installer_e2e::all_new_faults(options.world, chosen)), "");
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(installer_e2e::host_path(options.world, "C:\\Audio")))
      made.push_back(entry.path().filename().string());
    EXPECT_EQ(made, std::vector<std::string>{"M\u00fcsik"}) << "no other folder made";
    // Every page was pictured from the display: the window stayed mapped
    // after the close request on the welcome page.
    for (const char* page : {"welcome.png", "licence.png", "folder.png", "install.png", "end.png"})
      EXPECT_TRUE(fs::exists(options.world / "pages" / page)) << page;
  }
}

}  // namespace
