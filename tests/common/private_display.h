// An X server of the test's own (Xvfb on a free display number, which ends
// once the program's last connection to it has closed), and on it,
// when asked, a window manager (Debian's openbox with its stock bindings:
// a click into a window focuses it before the click goes through, Alt+Tab
// cycles the windows). A window manager manages every window on its
// display, so it gets a display that no other test shares. DISPLAY names
// the server while the object lives; the window manager's home (its
// settings and cache) lies below `home`, which the caller removes.
//
//   testsupport::PrivateDisplay display;
//   ASSERT_TRUE(display.start(&error)) << error;
//   ASSERT_TRUE(display.start_window_manager(world + "/wm-home", &error)) << error;
//
// A test program whose cases run with no window manager and under openbox
// keeps one display for all of them (ProgramDisplay), starts openbox in the
// cases that want it, and asks a CatchUpProbe whether openbox has handled
// what the test gave so far.
#pragma once

// Before Xlib: its macros (None, Bool) would break the test framework's names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hang_limit.h"
#include "read_until.h"
#include "reap_child.h"

extern char** environ;

namespace testsupport {

// Starts a program that ends with the thread that started it (a test killed
// at its time limit leaves no server or manager behind): its output to
// /dev/null, `fd` (when not -1) as its descriptor 3. An errno value, 0 when
// it started.
inline int spawn_tied(pid_t* pid, char* const argv[], char* const envp[], int fd = -1) {
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) return errno;
  int error_pipe[2];
  if (pipe2(error_pipe, O_CLOEXEC) != 0) {
    close(null_fd);
    return errno;
  }
  const pid_t child = fork();
  if (child == 0) {
    // Only calls that are safe in a forked child of a threaded program.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    if (fd >= 0) dup2(fd, 3);
    execvpe(argv[0], argv, envp);
    const int e = errno;
    (void)!write(error_pipe[1], &e, sizeof e);
    _exit(127);
  }
  const int forked = child < 0 ? errno : 0;
  close(null_fd);
  close(error_pipe[1]);
  int e = forked;
  if (child > 0 && read(error_pipe[0], &e, sizeof e) != sizeof e) e = 0;  // closed at exec: it started
  close(error_pipe[0]);
  if (child > 0 && e != 0) waitpid(child, nullptr, 0);
  if (e == 0) *pid = child;
  return e;
}

class PrivateDisplay {
 public:
  PrivateDisplay() = default;
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  ~PrivateDisplay() {
    stop_window_manager();
    // The server ends by itself once its last client has gone: connections
    // of the program's libraries may outlive this object, and a server gone
    // under them would end the program.
    if (_own_connection) XCloseDisplay(_own_connection);
    if (_display_before) setenv("DISPLAY", _display_before->c_str(), 1);
    else unsetenv("DISPLAY");
  }

  // Starts the server and points DISPLAY at it; false with the reason.
  bool start(std::string* error) {
    const char* before = getenv("DISPLAY");
    if (before) _display_before = before;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return failed(error, "no pipe for the server's display number");
    // The server writes its display number to its descriptor 3.
    char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                    const_cast<char*>("-screen"), const_cast<char*>("0"), const_cast<char*>("1280x1024x24"),
                    const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), const_cast<char*>("-terminate"), nullptr};
    const int spawned = spawn_tied(&_server, argv, environ, fds[1]);
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      _server = 0;
      return failed(error, std::string("Xvfb did not start: ") + std::strerror(spawned));
    }
    // The number comes as a line; the pipe ends without one when the
    // server gives up.
    const std::string number = read_until(fds[0], "\n");
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      end(_server);
      _server = 0;
      return failed(error, "Xvfb gave no display number");
    }
    _name = ":" + number.substr(0, number.find('\n'));
    // A client of the object's own keeps the server up between the tests'
    // connections.
    _own_connection = XOpenDisplay(_name.c_str());
    if (!_own_connection) return failed(error, "no connection to " + _name);
    setenv("DISPLAY", _name.c_str(), 1);
    return true;
  }

  const std::string& name() const { return _name; }

  // start_window_manager with the manager's home in the test's world
  // (VELBRIN_WORLD), which the test program removes.
  bool start_window_manager_in_world(std::string* error) {
    const char* world = getenv("VELBRIN_WORLD");
    if (!world) return failed(error, "no VELBRIN_WORLD");
    return start_window_manager(std::string(world) + "/openbox-home", error);
  }

  // Starts openbox on the server, its home (settings, cache) below `home`,
  // and waits until it manages the screen; false with the reason.
  bool start_window_manager(const std::string& home, std::string* error) {
    std::error_code ignored;
    std::filesystem::create_directories(home, ignored);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string key = entry.substr(0, entry.find('='));
      if (key == "HOME" || key == "DISPLAY" || key.rfind("XDG_", 0) == 0 || key == "SESSION_MANAGER") continue;
      env.push_back(entry);
    }
    env.push_back("HOME=" + home);
    env.push_back("DISPLAY=" + _name);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // A manager that ended before leaves its check on the root.
    Display* d = _own_connection;
    XDeleteProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False));
    XSync(d, False);
    char* argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), nullptr};
    const int spawned = spawn_tied(&_manager, argv, envp.data());
    if (spawned != 0) {
      _manager = 0;
      return failed(error, std::string("openbox did not start: ") + std::strerror(spawned));
    }
    // The wait and its probe window go through the object's own connection,
    // open while the object lives: a connection closed now would free its
    // window ids for the test's next one, and a manager still busy with the
    // probe would take the test's first window for it (its frame, its place
    // and 1x1 size).
    // It manages once it names its check window on the root; it may also
    // give up at once (another manager, no display), which ends the wait.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const auto deadline = hang_deadline();
    bool managing = false, gone = false;
    while (!managing && !gone && std::chrono::steady_clock::now() < deadline) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                             &data) == Success &&
          data) {
        managing = count == 1;
        XFree(data);
      }
      int status = 0;
      gone = !managing && waitpid(_manager, &status, WNOHANG) == _manager;
      if (!managing && !gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // It names that window before it has set itself up, and a window mapped
    // meanwhile may stay unmapped: a window of ours is mapped, and mapped
    // again after a while, until it shows in a frame of the manager's.
    if (managing) managing = probe_mapped(d, &gone);
    if (gone) {
      _manager = 0;
      return failed(error, "openbox ended before it managed the screen");
    }
    if (!managing) return failed(error, "openbox never managed the screen");
    return true;
  }

  // Whether a window mapped through the manager shows in its frame; `gone`
  // when the manager ended meanwhile.
  bool probe_mapped(Display* d, bool* gone) {
    const ::Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, probe, StructureNotifyMask);
    const auto deadline = hang_deadline();
    bool mapped = false, framed = false;
    while (!(mapped && framed) && !*gone && std::chrono::steady_clock::now() < deadline) {
      XUnmapWindow(d, probe);
      XMapWindow(d, probe);
      XSync(d, False);
      // A second, then the request again (a retry, not a limit).
      for (int i = 0; i < 100 && !(mapped && framed); ++i) {
        XEvent e;
        while (XCheckTypedWindowEvent(d, probe, MapNotify, &e)) mapped = true;
        while (XCheckTypedWindowEvent(d, probe, ReparentNotify, &e)) framed = e.xreparent.parent != DefaultRootWindow(d);
        if (!(mapped && framed)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      int status = 0;
      *gone = !mapped && waitpid(_manager, &status, WNOHANG) == _manager;
    }
    XDestroyWindow(d, probe);
    XSync(d, False);
    return mapped && framed;
  }

  // Whether the window manager started runs still (one that ended is reaped).
  bool window_manager_runs() {
    if (_manager <= 0) return false;
    int status = 0;
    if (waitpid(_manager, &status, WNOHANG) != _manager) return true;
    _manager = 0;
    return false;
  }

  // Ends the window manager, its windows left on the screen as they are.
  void stop_window_manager() {
    if (_manager > 0) end(_manager);
    _manager = 0;
  }

 private:
  static bool failed(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
  }
  // Asks a program of ours to end and reaps it.
  static void end(pid_t pid) {
    kill(pid, SIGTERM);
    reap_child(pid);
  }

  pid_t _server = 0;
  Display* _own_connection = nullptr;  // the object's client, which keeps the server up
  pid_t _manager = 0;
  std::string _name;
  std::optional<std::string> _display_before;
};

// The window manager a case runs under, named so in the case's name.
enum class Manager { none, openbox };

inline std::string manager_name(const ::testing::TestParamInfo<Manager>& info) {
  return info.param == Manager::openbox ? "Openbox" : "NoWindowManager";
}

// The display of a test program, started before its first test and kept
// until the program ends: the program's connections (its windows', its
// clipboard's) live as long as the program. A program registers it once:
//
//   [[maybe_unused]] ::testing::Environment* const g_environment =
//       ::testing::AddGlobalTestEnvironment(new testsupport::ProgramDisplay);
//   ... testsupport::ProgramDisplay::get()->start_window_manager_in_world(&error)
class ProgramDisplay : public ::testing::Environment {
 public:
  // The display while the program's tests run; null before and after.
  static PrivateDisplay* get() { return _display; }

  void SetUp() override {
    _display = new PrivateDisplay;
    std::string error;
    ASSERT_TRUE(_display->start(&error)) << error;
  }
  void TearDown() override {
    delete _display;
    _display = nullptr;
  }

 private:
  static inline PrivateDisplay* _display = nullptr;
};

// A window openbox never manages, on which it answers our requests.
// Openbox handles its events in order and answers a request for the frame
// of a window it does not manage by writing it on that window: once it has,
// it has handled every event the server sent it before and made the
// requests that follow from them. The window goes with the connection.
//
//   CatchUpProbe probe(d);
//   probe.ask();
//   wait until probe.answered()
class CatchUpProbe {
 public:
  explicit CatchUpProbe(Display* d)
      : _d(d),
        _window(XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0)),
        _extents(XInternAtom(d, "_NET_FRAME_EXTENTS", False)) {
    XSelectInput(d, _window, PropertyChangeMask);
    XSync(d, False);
  }

  // Asks openbox for the probe's frame, the answer of a request before gone.
  void ask() {
    _answered = false;
    XDeleteProperty(_d, _window, _extents);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = _window;
    request.xclient.message_type = XInternAtom(_d, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(_d, DefaultRootWindow(_d), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync(_d, False);
  }
  // Whether openbox has answered the last request (its answer read here).
  bool answered() {
    XEvent e;
    while (!_answered && XCheckTypedWindowEvent(_d, _window, PropertyNotify, &e))
      _answered = e.xproperty.atom == _extents && e.xproperty.state == PropertyNewValue;
    return _answered;
  }

 private:
  Display* _d;
  ::Window _window;
  Atom _extents;
  bool _answered = false;
};

}  // namespace testsupport
