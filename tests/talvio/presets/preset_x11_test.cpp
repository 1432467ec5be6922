// The built plug-in's preset bar and setup menu under the test run's Xvfb,
// tried as a new user would: a click on the setup button pops up the real
// menu, "Save..." of the settings shows the file chooser and a path typed
// there writes the file, a load error shows the Error box as a window that
// Enter closes, "Enhanced mouse mode" changes the registry, a click on a
// memory button moves the parameters' texts towards its program, and a bank
// and a settings file go to and come back from a folder and a file named
// beyond ASCII. Another display connection plays the user while the plug-in
// runs its modal loops.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <cstdio>
#include <iterator>
#include <set>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "VstHost.h"
#include "X11HostWindow.h"
#include "caller_locale.h"
#include "golden.h"
#include "linux_user.h"
#include "plugin_suite.h"
#include "private_home.h"
#include "sys/PersistentKeyList.h"
#include "win32/user_paths.h"
#include "win32_testing.h"

// After the test framework, whose names X's macros would replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "x11_waits.h"
#include "zenity_chooser.h"

namespace {

// The popup's layout: items one under another (section titles are lines too).
constexpr int kMenuPadding = 3;
constexpr int kMenuLine = 18;
enum MenuLine { kLoadLine = 7, kSaveLine = 8, kAutoloadLine = 9, kMouseLine = 10 };

// The preset bar's LOAD and SAVE buttons, window points of the editor.
constexpr int kLoadX = 80, kSaveX = 200, kBankButtonY = 33;

// The face colour of the plug-in's popups and boxes, as the display shows it.
constexpr uint32_t kFaceColour = 0xF0F0F0;

// Windows of other programs come and go while the user looks for one.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// Plays the user on a display connection of its own. Each step waits for
// what the display shows, up to x11_waits' limit; the first step that did
// not come is kept (failure()) and the steps after it are left out.
class User {
 public:
  User() : _d(XOpenDisplay(nullptr)) {
    XSetErrorHandler(&ignore_x_errors);
    if (_d) _keyboard.emplace(_d);
  }
  ~User() {
    _keyboard.reset();
    if (_d) XCloseDisplay(_d);
  }
  bool ok() const { return _d != nullptr; }
  const std::string& failure() const { return _failure; }
  bool failed() const { return !_failure.empty(); }
  void fail(const std::string& step) {
    if (_failure.empty()) _failure = step;
  }

  // A mapped window child of the root that passes `pred`; 0, and `what`
  // failed, when none shows.
  ::Window wait_window(const std::function<bool(::Window, const XWindowAttributes&)>& pred, const std::string& what) {
    if (failed()) return 0;
    ::Window found = 0;
    x11_waits::until([&] {
      // The editor's thread traps its own X errors through the same
      // process-wide handler: make sure ours is the one in place.
      XSetErrorHandler(&ignore_x_errors);
      ::Window root_return, parent_return, *children = nullptr;
      unsigned count = 0;
      XQueryTree(_d, DefaultRootWindow(_d), &root_return, &parent_return, &children, &count);
      for (unsigned c = 0; c < count && !found; ++c) {
        XWindowAttributes a;
        if (XGetWindowAttributes(_d, children[c], &a) && a.map_state == IsViewable && pred(children[c], a)) {
          found = children[c];
        }
      }
      if (children) XFree(children);
      return found != 0;
    });
    if (!found) fail(what + " never showed");
    return found;
  }
  // The setup menu (the plug-in's tallest popup), once it has drawn itself.
  ::Window wait_popup() {
    if (failed()) return 0;
    XSetErrorHandler(&ignore_x_errors);
    const ::Window popup =
        x11_waits::next_popup(_d, kFaceColour, {}, [](const XWindowAttributes& a) { return a.height > 100; }).window;
    if (!popup) fail("the setup menu never showed");
    return popup;
  }
  // The plug-in's own popups, boxes and line dialogs take the pointer or the
  // keyboard before they draw themselves, and draw their margin in the face
  // colour.
  bool wait_drawn(::Window w, const std::string& what) {
    if (failed()) return false;
    if (x11_waits::until([&] { return x11_waits::pixel(_d, w, 1, 1) == kFaceColour; })) return true;
    fail(what + " never drew itself");
    return false;
  }
  ::Window wait_named(const std::string& name, bool override_redirect) {
    return wait_window(
        [&](::Window w, const XWindowAttributes& a) {
          if (bool(a.override_redirect) != override_redirect) return false;
          char* title = nullptr;
          bool same = XFetchName(_d, w, &title) && title && name == title;
          if (title) XFree(title);
          return same;
        },
        "the window \"" + name + "\"");
  }
  void geometry(::Window w, int* x, int* y, int* width, int* height) {
    zenity_chooser::geometry(_d, w, x, y, width, height);
  }
  // The window's pixels as the display shows them; empty when they cannot
  // be read.
  vsthost::Picture picture(::Window w) {
    int x, y, width, height;
    geometry(w, &x, &y, &width, &height);
    vsthost::Picture p;
    p.pixels = x11_waits::pixels(_d, w, width, height);
    if (p.pixels.empty()) return p;
    p.width = width;
    p.height = height;
    return p;
  }
  void snapshot(::Window w, const std::string& path) {
    const vsthost::Picture p = picture(w);
    if (!p.pixels.empty()) vsthost::write_png(path, p);
  }
  // The title of a box or line dialog of the plug-in's own that shows now
  // (x11_waits::shown_box), its picture kept in `picture`; "" while none
  // shows.
  std::string box_shown(const std::string& picture) {
    const x11_waits::Box box = x11_waits::shown_box(_d);
    if (box.window) snapshot(box.window, picture);
    return box.title;
  }
  bool wait_gone(::Window w, const std::string& what) {
    if (failed()) return false;
    if (x11_waits::until([&] { return zenity_chooser::gone(_d, w); })) return true;
    fail(what + " stayed open");
    return false;
  }
  // The server takes events in order: a key after this comes with the
  // pointer here.
  void move(int x, int y) {
    XTestFakeMotionEvent(_d, -1, x, y, CurrentTime);
    XSync(_d, False);
  }
  void click(int x, int y) {
    // The window under the pointer, or the one holding it, reads the
    // motion before the press: events come in order.
    XTestFakeMotionEvent(_d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(_d, 1, True, CurrentTime);
    XTestFakeButtonEvent(_d, 1, False, CurrentTime);
    XSync(_d, False);
  }
  void click_menu_line(::Window popup, int line) {
    int x, y, w, h;
    geometry(popup, &x, &y, &w, &h);
    click(x + 30, y + kMenuPadding + line * kMenuLine + kMenuLine / 2);
  }
  // Picks a line of the setup menu once it pops up and waits for the window
  // that line opens; 0 when the menu or the window does not come.
  ::Window pick_from_menu(int line, const std::string& opens, bool override_redirect) {
    ::Window popup = wait_popup();
    if (!popup) return 0;
    click_menu_line(popup, line);
    return wait_named(opens, override_redirect);
  }
  // Keys for the plug-in's own windows. A letter the keyboard map lacks is
  // bound to a spare key until the user has gone, after the plug-in's
  // thread read it.
  void key(KeySym sym) {
    if (!_keyboard->key(sym)) fail("no key types the symbol " + std::to_string(sym));
  }
  void type(const std::string& text) {
    if (!_keyboard->type(text)) fail("no key types a character of \"" + text + "\"");
  }
  // Answers zenity's file chooser with a path once it shows with this
  // title, as a user does, and waits until it has gone (the chooser ended
  // where it did not take the path).
  bool choose(const std::string& title, const std::string& path, zenity_chooser::Settled settled) {
    const ::Window chooser = wait_named(title, false);
    if (!chooser) return false;
    const std::string failed = zenity_chooser::answer(_d, chooser, path, settled);
    if (!failed.empty()) fail("the chooser \"" + title + "\": " + failed);
    return failed.empty();
  }
  // Ends what can hold the editor's thread in a dialog: the clients of
  // other programs' windows (a chooser) are ended, and a popup or box of
  // the plug-in's own is sent Escape.
  void end_dialogs() {
    const Atom pid_atom = XInternAtom(_d, "_NET_WM_PID", False);
    ::Window root_return, parent_return, *children = nullptr;
    unsigned count = 0;
    XQueryTree(_d, DefaultRootWindow(_d), &root_return, &parent_return, &children, &count);
    bool own_popup = false;
    for (unsigned c = 0; c < count; ++c) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(_d, children[c], &a) || a.map_state != IsViewable) continue;
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      long pid = 0;
      if (XGetWindowProperty(_d, children[c], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                             &data) == Success &&
          data) {
        if (format == 32 && items == 1) pid = *reinterpret_cast<long*>(data);
        XFree(data);
      }
      if (pid > 0 && pid != long(getpid())) {
        XKillClient(_d, children[c]);
      } else if (a.override_redirect) {
        own_popup = true;
      }
    }
    if (children) XFree(children);
    if (own_popup) key(XK_Escape);
    XSync(_d, False);
  }

 private:
  Display* _d;
  std::optional<zenity_chooser::Keyboard> _keyboard;
  std::string _failure;
};

class PresetX11 : public PluginSuite {
 protected:
  static void SetUpTestSuite() { load(VELBRIN_PLUGIN_PATH); }

  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests through ./velbrin test, which starts Xvfb";
    // zenity keeps its recent files and settings in a home below the world
    // (a Linux user's scope has one there already).
    if (std::getenv("VELBRIN_WORLD")) home.emplace(world + "/home");
    std::string error;
    window = vsthost::X11HostWindow::create(300, 335, &error);
    ASSERT_TRUE(window) << error;
    fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
    ASSERT_TRUE(fx);
    ASSERT_TRUE(fx->open_editor(window->id(), 300, 335));
    idle_for(20);
  }
  void TearDown() override {
    if (fx) fx->close_editor();
    fx.reset();
    window.reset();
    home.reset();
  }

  // Idles the editor until `done` holds; false after a hang.
  bool idle_until(const std::function<bool()>& done) {
    const auto limit = testsupport::hang_deadline();
    while (std::chrono::steady_clock::now() < limit) {
      fx->idle_editor();
      window->process_events();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  void idle_for(int times) {
    for (int i = 0; i < times; ++i) {
      fx->idle_editor();
      window->process_events();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // An XTest click on a window point; the plug-in's modal loops run inside
  // the idling that follows.
  void click(int x, int y) {
    window->move(x, y);
    idle_for(4);
    // Both before the plug-in reads them: a press that opens a modal loop
    // must not leave the button held for the user's next click.
    window->button(1, true);
    window->button(1, false);
  }
  // A click on the setup button while `steps` play the user on a display
  // connection of their own: "" once `done` came true and every step came,
  // else the first that did not.
  std::string through_setup_menu(const std::function<void(User&)>& steps, const std::function<bool()>& done) {
    return through_click(276, 20, steps, done);
  }
  // The same with a click on another point of the editor.
  // The editor's thread runs the plug-in's dialogs inside its idling, and
  // only the user's answers end them: once the steps are through it idles
  // again. Where it does not, a dialog that a missed step left open holds
  // it, or a box the steps did not expect (an error), which is told at once
  // with its picture; the user ends that dialog so that the test reports
  // rather than waits for ever.
  std::string through_click(int x, int y, const std::function<void(User&)>& steps,
                            const std::function<bool()>& done) {
    std::atomic<int> idled{0};
    std::atomic<bool> back{false}, user_ended{false};
    std::string failure;  // the user's, handed over by user_ended
    std::thread user([&] {
      User u;
      if (!u.ok()) {
        u.fail("the user has no display connection");
      } else {
        steps(u);
        const int at = idled.load();
        const auto returned = [&] { return back.load() || idled.load() > at; };
        const std::string picture = std::string(OUTPUT_DIR) + "/velbrin-unexpected-box-x11.png";
        std::string box;
        if (!u.failed() && !x11_waits::until([&] { return returned() || !(box = u.box_shown(picture)).empty(); }))
          u.fail("the editor's thread stayed in a dialog after the user's last step");
        if (!u.failed() && !box.empty() && !returned())
          u.fail("the box \"" + box + "\" showed after the user's last step (as shown: " + picture + ")");
        // Every dialog the user sees is ended, again each while, until the
        // editor's thread is back or a hang.
        const auto end = testsupport::hang_deadline();
        while (u.failed() && !x11_waits::until(returned, std::chrono::seconds(2)) &&
               std::chrono::steady_clock::now() < end)
          u.end_dialogs();
      }
      failure = u.failure();
      user_ended = true;
    });
    click(x, y);
    const bool came = idle_until([&] {
      idled.fetch_add(1);
      return done() || (user_ended.load() && !failure.empty());
    });
    back = true;
    user.join();
    if (!failure.empty()) return failure;
    return came ? "" : "the outcome never came, though every step of the user's did";
  }
  // The setup menu's Autoload line, read once the popup has drawn it: the
  // popup's margin reaches the server before the rest of its face, so the
  // line is read until it stands and matches `golden` (or the wait's limit
  // passes, and the caller's comparison tells what it showed). Rewriting the
  // golden takes a line read alike twice, not a half-drawn one.
  vsthost::Picture autoload_line(const std::string& golden) {
    vsthost::Picture line;
    std::atomic<bool> closed{false};
    EXPECT_EQ(through_setup_menu(
        [&](User& u) {
          ::Window popup = u.wait_popup();
          if (!popup) return;
          std::vector<uint32_t> before;
          x11_waits::until([&] {
            before = line.pixels;
            const vsthost::Picture menu = u.picture(popup);
            const int top = kMenuPadding + kAutoloadLine * kMenuLine;
            if (menu.height < top + kMenuLine) return false;
            line.width = menu.width;
            line.height = kMenuLine;
            line.pixels.assign(menu.pixels.begin() + ptrdiff_t(top) * menu.width,
                               menu.pixels.begin() + ptrdiff_t(top + kMenuLine) * menu.width);
            return line.pixels == before && bool(golden::matches(line, GOLDEN_DIR, OUTPUT_DIR, golden));
          });
          u.key(XK_Escape);
          closed = u.wait_gone(popup, "the setup menu, given Escape,");
        },
        [&] { return closed.load(); }),
              "");
    return line;
  }
  std::string folder(const std::string& name) const {
    const std::string dir = world + "/" + name;
    mkdir(dir.c_str(), 0755);
    return dir;
  }
  static bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

  const std::string world = win32test::world_folder();
  std::optional<testsupport::PrivateHome> home;
  std::unique_ptr<vsthost::X11HostWindow> window;
  std::unique_ptr<vsthost::HostedEffect> fx;
};

// The same for a user outside the emulated world, as a Linux host runs the
// plug-in: from before the window and the effect are made until they have
// gone. Paths shown to this user are Linux paths.
class PresetX11OfALinuxUser : public PresetX11 {
 protected:
  void SetUp() override {
    user.emplace(world + "/linux-user");
    PresetX11::SetUp();
  }
  void TearDown() override {
    PresetX11::TearDown();
    user.reset();
  }
  std::optional<testsupport::LinuxUser> user;
};

// The same under each locale a host may run in (caller_locale.h): zenity
// gets the process's environment, and with it its locale, from before the
// editor opens until it has gone.
class PresetX11OfALinuxUserInALocale : public PresetX11OfALinuxUser,
                                       public testing::WithParamInterface<testsupport::CallerLocale> {
 protected:
  void SetUp() override {
    locale.emplace(GetParam());
    PresetX11OfALinuxUser::SetUp();
  }
  void TearDown() override {
    PresetX11OfALinuxUser::TearDown();
    locale.reset();
  }
  std::optional<testsupport::LocaleVariables> locale;
};

std::string locale_name(const testing::TestParamInfo<testsupport::CallerLocale>& info) { return info.param.name; }

TEST_F(PresetX11, EnhancedMouseModeFromTheRealMenu) {
  auto mode = [] {
    std::string value;
    sys::PersistentKeyList("Tarvel", true).get_value("MouseCompatibility", value);
    return value;
  };
  const std::string before = mode();
  std::atomic<bool> clicked{false};
  EXPECT_EQ(through_setup_menu(
                [&](User& u) {
                  if (::Window popup = u.wait_popup()) {
                    u.snapshot(popup, std::string(OUTPUT_DIR) + "/velbrin-setup-menu-x11.png");
                    u.click_menu_line(popup, kMouseLine);
                    clicked = true;
                  }
                },
                [&] { return clicked.load() && mode() == "1"; }),
            "")
      << "was \"" << before << "\"";
  EXPECT_EQ(mode(), "1");
}

TEST_F(PresetX11, SaveThroughTheFileChooserAndALoadErrorInTheErrorBox) {
  if (system("command -v zenity >/dev/null 2>&1") != 0) GTEST_FAIL() << "zenity is not installed (./velbrin test installs it)";
  const std::string dir = folder("x11_settings");
  const std::string saved = dir + "/typed.cfg.txt";
  EXPECT_EQ(through_setup_menu(
                [&](User& u) {
                  if (u.pick_from_menu(kSaveLine, "Save Setting File", false))
                    u.choose("Save Setting File", saved, zenity_chooser::Settled::kNothingNamed);
                },
                [&] { return exists(saved); }),
            "")
      << "the typed path is written";

  // A file that is no settings of this plug-in: the Error box, closed with
  // Enter wherever the pointer is.
  const ::Window editor = window->id();
  const std::string bad = dir + "/bad.cfg.txt";
  std::ofstream(bad) << "Velbrin_config_section = text";
  std::atomic<bool> closed{false};
  EXPECT_EQ(through_setup_menu(
                [&](User& u) {
                  if (!u.pick_from_menu(kLoadLine, "Load Setting File", false) ||
                      !u.choose("Load Setting File", bad, zenity_chooser::Settled::kProposalChosen))
                    return;
                  const ::Window box = u.wait_named("Error", true);
                  if (!box || !u.wait_drawn(box, "the Error box")) return;
                  // The pointer over the editor, not the box: the box has the keys.
                  int x, y, width, height;
                  u.geometry(editor, &x, &y, &width, &height);
                  u.move(x + 150, y + 200);
                  u.key(XK_Return);
                  closed = u.wait_gone(box, "the Error box, given Enter,");
                },
                [&] { return closed.load(); }),
            "")
      << "the Error box showed as a window and Enter closed it";
  idle_for(20);
  EXPECT_TRUE(exists(saved));
}

// The process's locale as a host sets it, from before the editor opens
// until it has gone: C where the host was started without one (or calls no
// setlocale), else the user's.
class PresetX11InAProcessLocale : public PresetX11, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ASSERT_NE(setlocale(LC_ALL, GetParam()), nullptr) << GetParam();
    PresetX11::SetUp();
  }
  void TearDown() override {
    PresetX11::TearDown();
    setlocale(LC_ALL, "C");
  }
};

// Without zenity the path is typed into the plug-in's own one-line dialog,
// its letters beyond ASCII too, whatever the host's locale. The keys for
// them are bound once the dialog has read a key, so it reads them through
// a keyboard map that changed while it was open, as with an input method
// or a typing tool.
TEST_P(PresetX11InAProcessLocale, WithoutZenityThePathIsTypedIntoTheOneLineDialog) {
  const std::string dir = folder("x11_line_dialog") + "/B\u00e4nke";
  mkdir(dir.c_str(), 0755);
  const std::string saved = dir + "/l\u00fcne \u2013 line.cfg.txt";
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  const std::string failure = through_setup_menu(
      [&](User& u) {
        const std::string title = "Save Setting File (save as)";
        const ::Window line = u.pick_from_menu(kSaveLine, title, true);
        if (!line || !u.wait_drawn(line, "the line dialog")) return;
        const vsthost::Picture empty = u.picture(line);
        u.type(saved.substr(0, 1));
        if (!x11_waits::until([&] { return u.picture(line).pixels != empty.pixels; }))
          return u.fail("the line dialog never showed the first key");
        u.type(saved.substr(1));
        u.key(XK_Return);
        u.wait_gone(line, "the line dialog, given Return,");
      },
      [&] { return exists(saved); });
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(failure, "") << "the typed path is written";
}

INSTANTIATE_TEST_SUITE_P(HostLocales, PresetX11InAProcessLocale, testing::Values("C", "C.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "C" ? "C" : "CUtf8";
                         });

// A Linux user whose folder and file are named beyond ASCII: the preset
// bar's SAVE and the setup menu's "Save..." write into "Bänke" through the
// real chooser, both files load back, and the Autoload caption shows the
// Linux path as it was written (the caption's line against a golden picture:
// VELBRIN_UPDATE_GOLDEN=1 rewrites it, then look at it before committing)
// while the registry records the plug-in's own form of it. Program names in
// the bank are bytes of Windows-1252 and come back as such. So in every
// locale of the host, the POSIX one and LC_ALL=C among them: the chooser
// speaks UTF-8 in each.
TEST_P(PresetX11OfALinuxUserInALocale, AFolderAndFilesNamedBeyondAscii) {
  if (system("command -v zenity >/dev/null 2>&1") != 0) GTEST_FAIL() << "zenity is not installed (./velbrin test installs it)";
  // The parent's name is long enough that the caption's last 61 characters
  // (all it shows of a longer path) lie below the world folder.
  const std::string dir = folder("x11 presets kept in folders named beyond ascii") + "/B\u00e4nke";
  mkdir(dir.c_str(), 0755);
  const std::string bank = dir + "/\u00dc\u2013\u00f6\u00df bank.pbk";
  const std::string settings = dir + "/\u00dc\u2013\u00f6\u00df settings.cfg.txt";

  ASSERT_EQ(through_click(
                kSaveX, kBankButtonY,
                [&](User& u) { u.choose("Save preset bank", bank, zenity_chooser::Settled::kNothingNamed); },
                [&] { return exists(bank); }),
            "")
      << "the bank is written";

  // Memory 1 renamed in the file, in 1252 as banks hold names (the host
  // reads it in UTF-8), and with another cutoff (the first value,
  // big-endian, after the 64-byte name).
  std::string bytes;
  {
    std::ifstream in(bank, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const size_t at = bytes.find("Bank Init");
  ASSERT_NE(at, std::string::npos);
  ASSERT_GE(bytes.size(), at + 68);
  bytes.replace(at, 9, "B\xE4nk Init");
  bytes.replace(at + 64, 4, std::string("\x3E\x80\x00\x00", 4));  // 0.25
  std::ofstream(bank, std::ios::binary) << bytes;
  std::atomic<bool> chosen{false};
  EXPECT_EQ(through_click(
                kLoadX, kBankButtonY,
                [&](User& u) { chosen = u.choose("Load preset bank", bank, zenity_chooser::Settled::kProposalChosen); },
                [&] { return chosen.load(); }),
            "")
      << "the bank is chosen";
  // The loaded memory 1 is what a click on it fades to.
  click(68, 15);
  EXPECT_TRUE(idle_until([&] {
    return fx->effect()->getParameter(fx->effect(), 0) == 0.25f &&
           fx->get_text(effGetProgramName) == "B\u00e4nk Init";
  }))
      << "the bank is loaded: " << fx->effect()->getParameter(fx->effect(), 0) << " \""
      << fx->get_text(effGetProgramName) << "\"";

  EXPECT_EQ(through_setup_menu(
                [&](User& u) {
                  if (u.pick_from_menu(kSaveLine, "Save Setting File", false))
                    u.choose("Save Setting File", settings, zenity_chooser::Settled::kNothingNamed);
                },
                [&] { return exists(settings); }),
            "")
      << "the settings are written";

  // The load records its path as the latest settings file, over another.
  sys::PersistentKeyList autoload("Tarvel/Velbrin/Autoload", true);
  ASSERT_EQ(autoload.set_value("LatestConfigFile", "none"), 0);
  ASSERT_EQ(autoload.set_value("LatestConfigAutoload", "0"), 0);
  auto latest = [&] {
    std::string value;
    autoload.get_value("LatestConfigFile", value);
    return value;
  };
  const std::string recorded = win32::path_from_user(settings);
  EXPECT_EQ(through_setup_menu(
                [&](User& u) {
                  if (u.pick_from_menu(kLoadLine, "Load Setting File", false))
                    u.choose("Load Setting File", settings, zenity_chooser::Settled::kProposalChosen);
                },
                [&] { return latest() == recorded; }),
            "")
      << "the settings are loaded: " << latest();

  std::set<std::string> names;
  if (DIR* folder = opendir(dir.c_str())) {
    while (dirent* entry = readdir(folder))
      if (entry->d_name[0] != '.') names.insert(entry->d_name);
    closedir(folder);
  }
  EXPECT_EQ(names, (std::set<std::string>{"\u00dc\u2013\u00f6\u00df bank.pbk", "\u00dc\u2013\u00f6\u00df settings.cfg.txt"}))
      << "nothing left beside them";

  EXPECT_EQ(latest(), recorded);
  EXPECT_TRUE(golden::matches(autoload_line("autoload_caption_beyond_ascii"), GOLDEN_DIR, OUTPUT_DIR,
                              "autoload_caption_beyond_ascii"))
      << "the caption of " << recorded;
}

INSTANTIATE_TEST_SUITE_P(HostLocales, PresetX11OfALinuxUserInALocale, testing::ValuesIn(testsupport::kCallerLocales),
                         locale_name);

// Paths in CJK and with an emoji show in the Autoload caption in a face of
// the system that has them (the setup installs one of each), as the Linux
// paths the user knows the files by; a path too long for the caption keeps
// its end and the caption its closing bracket (golden pictures of the
// caption's line: VELBRIN_UPDATE_GOLDEN=1 rewrites them, then look at them
// before committing).
TEST_F(PresetX11OfALinuxUser, TheAutoloadCaptionShowsEveryScriptAndALongPathKeepsItsEnd) {
  sys::PersistentKeyList autoload("Tarvel/Velbrin/Autoload", true);
  const struct {
    const char* golden;
    std::string path;
  } cases[] = {
      {"autoload_caption_cjk", "Z:\\\u97f3\u8272\\\u591c\u306e\u96e8 \U0001F3B9.cfg.txt"},
      {"autoload_caption_cjk_long",
       "Z:\\\u97f3\u8272\u8a2d\u5b9a\u30d5\u30a1\u30a4\u30eb\u306e\u4fdd\u5b58\u5834\u6240\\"
       "\u4eca\u5e74\u306e\u590f\u306b\u9332\u97f3\u3057\u305f\u30d4\u30a2\u30ce\u3068\u5f26\u697d"
       "\u5668\u306e\u97f3\u8272\\\u591c\u306e\u96e8\u306b\u5408\u3046\u67d4\u3089\u304b\u3044"
       "\u97ff\u304d\u306e\u8a2d\u5b9a \U0001F3B9 \u6700\u7d42\u7248.cfg.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    ASSERT_EQ(autoload.set_value("LatestConfigFile", c.path), 0);
    EXPECT_TRUE(golden::matches(autoload_line(c.golden), GOLDEN_DIR, OUTPUT_DIR, c.golden));
  }
}

TEST_F(PresetX11, AMemoryClickFadesTheDisplayedValues) {
  const std::string start = fx->param_display(0);
  click(108, 15);  // memory 3
  // Half-way the cutoff's text is neither the start nor the end.
  std::string middle;
  EXPECT_TRUE(idle_until([&] {
    middle = fx->param_display(0);
    return middle != start;
  })) << "the text never moved";
  const auto cutoff = [&] { return fx->effect()->getParameter(fx->effect(), 0); };
  EXPECT_TRUE(idle_until([&] { return cutoff() == 0.686482f; })) << "memory 3's cutoff never came: " << cutoff();
  idle_for(4);
  EXPECT_NE(middle, fx->param_display(0)) << "the text moved through values in between";
}

}  // namespace
