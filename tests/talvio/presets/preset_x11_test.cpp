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
#include <cstdlib>
#include <fstream>
#include <cstdio>
#include <iterator>
#include <set>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "VstHost.h"
#include "X11HostWindow.h"
#include "golden.h"
#include "plugin_suite.h"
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

class User {
 public:
  User() : _d(XOpenDisplay(nullptr)) { XSetErrorHandler(&ignore_x_errors); }
  ~User() {
    if (_d) XCloseDisplay(_d);
  }
  bool ok() const { return _d != nullptr; }

  // A mapped window child of the root that passes `pred`, waited for up to 20 s.
  ::Window wait_window(const std::function<bool(::Window, const XWindowAttributes&)>& pred) {
    ::Window found = 0;
    x11_waits::until(
        [&] {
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
        },
        std::chrono::seconds(20));
    return found;
  }
  // The setup menu, once it has taken the pointer: it draws right after.
  ::Window wait_popup() {
    ::Window popup =
        wait_window([](::Window, const XWindowAttributes& a) { return a.override_redirect && a.height > 100; });
    if (popup && !wait_drawn(popup)) return 0;
    return popup;
  }
  // The plug-in's own popups, boxes and line dialogs take the pointer or the
  // keyboard before they draw themselves, and draw their margin in the face
  // colour.
  bool wait_drawn(::Window w) {
    return x11_waits::until([&] { return x11_waits::pixel(_d, w, 1, 1) == kFaceColour; });
  }
  ::Window wait_named(const std::string& name, bool override_redirect) {
    return wait_window([&](::Window w, const XWindowAttributes& a) {
      if (bool(a.override_redirect) != override_redirect) return false;
      char* title = nullptr;
      bool same = XFetchName(_d, w, &title) && title && name == title;
      if (title) XFree(title);
      return same;
    });
  }
  void geometry(::Window w, int* x, int* y, int* width, int* height) {
    zenity_chooser::geometry(_d, w, x, y, width, height);
  }
  // The window's pixels once it has drawn; empty when they cannot be read.
  vsthost::Picture picture(::Window w) {
    wait_drawn(w);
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
  bool wait_gone(::Window w) {
    return x11_waits::until([&] {
      XWindowAttributes a;
      return !XGetWindowAttributes(_d, w, &a) || a.map_state != IsViewable;
    });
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
  void key(KeySym sym) { zenity_chooser::key(_d, sym); }
  void type(const std::string& text) { zenity_chooser::type(_d, text); }
  // Types a path into zenity's file chooser and accepts it with Return, as
  // a user does, once the chooser has set itself up.
  // Characters beyond the keyboard map are bound to spare keys until the
  // chooser has read them (it has before its OK is pressed).
  bool type_into(::Window w, const std::string& path, zenity_chooser::Settled settled) {
    zenity_chooser::ExtraKeys keys(_d, path);
    return zenity_chooser::type_into(_d, w, path, settled);
  }
  // Ends the client of a window that did not take what it was given, so
  // that the plug-in waiting for it goes on and the test reports.
  void end_client(::Window w) { zenity_chooser::end_client(_d, w); }

 private:
  Display* _d;
};

class PresetX11 : public PluginSuite {
 protected:
  static void SetUpTestSuite() { load(VELBRIN_PLUGIN_PATH); }

  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests through ./velbrin test, which starts Xvfb";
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
  }

  bool idle_until(const std::function<bool()>& done, int seconds = 30) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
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
  // connection of their own; whether `done` came true, once the user is
  // through.
  bool through_setup_menu(const std::function<void(User&)>& steps, const std::function<bool()>& done) {
    return through_click(276, 20, steps, done);
  }
  // The same with a click on another point of the editor.
  bool through_click(int x, int y, const std::function<void(User&)>& steps, const std::function<bool()>& done) {
    std::thread user([&] {
      User u;
      if (u.ok()) steps(u);
    });
    click(x, y);
    const bool came = idle_until(done);
    user.join();
    return came;
  }
  // A path given to zenity's chooser once it shows with this title; `typed`
  // tells whether it came and took the path.
  static void choose_in(User& u, const std::string& title, const std::string& path, zenity_chooser::Settled settled,
                        std::atomic<bool>* typed) {
    ::Window chooser = u.wait_named(title, false);
    if (!chooser) return;
    *typed = u.type_into(chooser, path, settled);
    if (!*typed) u.end_client(chooser);
  }
  // The setup menu's Autoload line, read once the popup has drawn it: the
  // popup's margin reaches the server before the rest of its face, so the
  // line is read until it stands and matches `golden` (or the wait's limit
  // passes, and the caller's comparison tells what it showed). Rewriting the
  // golden takes a line read alike twice, not a half-drawn one.
  vsthost::Picture autoload_line(const std::string& golden) {
    vsthost::Picture line;
    std::atomic<bool> closed{false};
    EXPECT_TRUE(through_setup_menu(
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
          closed = u.wait_gone(popup);
        },
        [&] { return closed.load(); }));
    return line;
  }
  static std::string folder(const std::string& name) {
    const std::string dir = win32test::world_folder() + "/" + name;
    mkdir(dir.c_str(), 0755);
    return dir;
  }
  static bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

  std::unique_ptr<vsthost::X11HostWindow> window;
  std::unique_ptr<vsthost::HostedEffect> fx;
};

TEST_F(PresetX11, EnhancedMouseModeFromTheRealMenu) {
  auto mode = [] {
    std::string value;
    sys::PersistentKeyList("Tarvel", true).get_value("MouseCompatibility", value);
    return value;
  };
  const std::string before = mode();
  std::atomic<bool> clicked{false};
  EXPECT_TRUE(through_setup_menu(
      [&](User& u) {
        if (::Window popup = u.wait_popup()) {
          u.snapshot(popup, std::string(OUTPUT_DIR) + "/velbrin-setup-menu-x11.png");
          u.click_menu_line(popup, kMouseLine);
          clicked = true;
        }
      },
      [&] { return clicked.load() && mode() == "1"; }))
      << "was \"" << before << "\"";
  EXPECT_EQ(mode(), "1");
}

TEST_F(PresetX11, SaveThroughTheFileChooserAndALoadErrorInTheErrorBox) {
  if (system("command -v zenity >/dev/null 2>&1") != 0) GTEST_FAIL() << "zenity is not installed (./velbrin test installs it)";
  const std::string dir = folder("x11_settings");
  const std::string saved = dir + "/typed.cfg.txt";
  std::atomic<bool> typed{false};
  EXPECT_TRUE(through_setup_menu(
      [&](User& u) {
        ::Window chooser = u.pick_from_menu(kSaveLine, "Save Setting File", false);
        if (!chooser) return;
        typed = u.type_into(chooser, saved, zenity_chooser::Settled::kNothingNamed);
        if (!typed) u.end_client(chooser);
      },
      [&] { return exists(saved); }))
      << "the typed path is written";
  EXPECT_TRUE(typed);

  // A file that is no settings of this plug-in: the Error box, closed with
  // Enter wherever the pointer is.
  const ::Window editor = window->id();
  const std::string bad = dir + "/bad.cfg.txt";
  std::ofstream(bad) << "Velbrin_config_section = text";
  std::atomic<bool> closed{false};
  std::atomic<bool> box_seen{false};
  EXPECT_TRUE(through_setup_menu(
      [&](User& u) {
        ::Window chooser = u.pick_from_menu(kLoadLine, "Load Setting File", false);
        if (!chooser) return;
        if (!u.type_into(chooser, bad, zenity_chooser::Settled::kProposalChosen)) {
          u.end_client(chooser);
          return;
        }
        ::Window box = u.wait_named("Error", true);
        if (!box) return;
        box_seen = true;
        if (!u.wait_drawn(box)) return;
        // The pointer over the editor, not the box: the box has the keys.
        int x, y, width, height;
        u.geometry(editor, &x, &y, &width, &height);
        u.move(x + 150, y + 200);
        u.key(XK_Return);
        closed = true;
      },
      [&] { return closed.load(); }));
  EXPECT_TRUE(box_seen) << "the Error box showed as a window";
  idle_for(20);
  EXPECT_TRUE(exists(saved));
}

TEST_F(PresetX11, WithoutZenityThePathIsTypedIntoTheOneLineDialog) {
  const std::string dir = folder("x11_line_dialog");
  const std::string saved = dir + "/line.cfg.txt";
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  std::atomic<bool> typed{false};
  const bool written = through_setup_menu(
      [&](User& u) {
        ::Window line = u.pick_from_menu(kSaveLine, "Save Setting File (save as)", true);
        if (!line || !u.wait_drawn(line)) return;
        u.type(saved);
        u.key(XK_Return);
        typed = true;
      },
      [&] { return exists(saved); });
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(typed);
  EXPECT_TRUE(written) << "the typed path is written";
}

// A user whose folder and file are named beyond ASCII: the preset bar's SAVE
// and the setup menu's "Save..." write into "Bänke" through the real
// chooser, both files load back, and the Autoload caption shows the path as
// it was written (the caption's line against a golden picture:
// VELBRIN_UPDATE_GOLDEN=1 rewrites it, then look at it before committing).
// Program names in the bank are bytes of Windows-1252 and come back as such.
TEST_F(PresetX11, AFolderAndFilesNamedBeyondAscii) {
  if (system("command -v zenity >/dev/null 2>&1") != 0) GTEST_FAIL() << "zenity is not installed (./velbrin test installs it)";
  // The parent's name is long enough that the caption's last 61 characters
  // (all it shows of a longer path) lie below the world folder.
  const std::string dir = folder("x11 presets kept in folders named beyond ascii") + "/B\u00e4nke";
  mkdir(dir.c_str(), 0755);
  const std::string bank = dir + "/\u00dc\u2013\u00f6\u00df bank.pbk";
  const std::string settings = dir + "/\u00dc\u2013\u00f6\u00df settings.cfg.txt";

  std::atomic<bool> typed{false};
  EXPECT_TRUE(through_click(
      kSaveX, kBankButtonY,
      [&](User& u) { choose_in(u, "Save preset bank", bank, zenity_chooser::Settled::kNothingNamed, &typed); },
      [&] { return exists(bank); }))
      << "the bank is written";
  EXPECT_TRUE(typed);

  // Memory 1 renamed in the file, in 1252 as banks hold names, and with
  // another cutoff (the first value, big-endian, after the 64-byte name).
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
  typed = false;
  EXPECT_TRUE(through_click(
      kLoadX, kBankButtonY,
      [&](User& u) { choose_in(u, "Load preset bank", bank, zenity_chooser::Settled::kProposalChosen, &typed); },
      [&] { return typed.load(); }));
  // The loaded memory 1 is what a click on it fades to.
  click(68, 15);
  EXPECT_TRUE(idle_until([&] {
    return fx->effect()->getParameter(fx->effect(), 0) == 0.25f &&
           fx->get_text(effGetProgramName) == "B\xE4nk Init";
  }, 10))
      << "the bank is loaded: " << fx->effect()->getParameter(fx->effect(), 0) << " \""
      << fx->get_text(effGetProgramName) << "\"";

  typed = false;
  EXPECT_TRUE(through_setup_menu(
      [&](User& u) {
        if (u.pick_from_menu(kSaveLine, "Save Setting File", false))
          choose_in(u, "Save Setting File", settings, zenity_chooser::Settled::kNothingNamed, &typed);
      },
      [&] { return exists(settings); }))
      << "the settings are written";
  EXPECT_TRUE(typed);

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
  typed = false;
  EXPECT_TRUE(through_setup_menu(
      [&](User& u) {
        if (u.pick_from_menu(kLoadLine, "Load Setting File", false))
          choose_in(u, "Load Setting File", settings, zenity_chooser::Settled::kProposalChosen, &typed);
      },
      [&] { return latest() == recorded; }))
      << "the settings are loaded: " << latest();
  EXPECT_TRUE(typed);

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

// Paths in CJK and with an emoji show in the Autoload caption in a face of
// the system that has them (the setup installs one of each); a path too
// long for the caption keeps its end and the caption its closing bracket
// (golden pictures of the caption's line: VELBRIN_UPDATE_GOLDEN=1 rewrites them, then
// look at them before committing).
TEST_F(PresetX11, TheAutoloadCaptionShowsEveryScriptAndALongPathKeepsItsEnd) {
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
  }, 5));
  const auto began = std::chrono::steady_clock::now();
  std::string last = middle;
  EXPECT_TRUE(idle_until([&] {
    const std::string now = fx->param_display(0);
    const bool settled = now == last && std::chrono::steady_clock::now() - began > std::chrono::milliseconds(1500);
    last = now;
    return settled;
  }, 10));
  EXPECT_EQ(fx->effect()->getParameter(fx->effect(), 0), 0.686482f) << "memory 3's cutoff";
  EXPECT_NE(middle, last) << "the text moved through values in between";
}

}  // namespace
