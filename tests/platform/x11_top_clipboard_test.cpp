// The clipboard of a program whose windows are on the display, against
// other X clients (this test's own connections): text the program copies is
// read as UTF8_STRING, text another client owns is read by the program, an
// owner that never answers costs a bounded wait; an EDIT embedded in another
// client's window, as a plug-in's editor is, copies to and pastes from the
// same CLIPBOARD selection. And what the server does
// when it is handed bad input: errors for a window another client
// destroyed, a key with no known symbol; logged, nothing crashes.
// Waits on the X server have generous limits and check order, not duration.
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui_fixture.h"
#include "win32/user_input.h"
#include "win32_testing_desktop.h"
#include <d3d9.h>
// After the test framework: Xlib's macros (None, Bool) would break its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "x11_host.h"
#include "x11_waits.h"

namespace {

using namespace ui_test;

// Pumps until `done` holds, with a limit only a stuck test reaches.
const auto pump_until = x11_waits::pumping(pump);

void copy_text(HWND owner, const std::u16string& text) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
  std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * 2);
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

// The program's clipboard text as an application reads it; false when none.
bool paste_text(HWND owner, std::u16string* text) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return false;
  if (!OpenClipboard(owner)) return false;
  HANDLE block = GetClipboardData(CF_UNICODETEXT);
  if (block) *text = static_cast<const char16_t*>(GlobalLock(block));
  if (block) GlobalUnlock(block);
  CloseClipboard();
  return block != nullptr;
}

// Another X client that owns CLIPBOARD on a thread of its own, answering
// UTF8_STRING requests with its text, or never answering.
class OtherOwner {
 public:
  OtherOwner(const std::string& text, bool answers) : _text(text), _answers(answers) {
    _thread = std::thread([this] { run(); });
    x11_waits::until([this] { return _owning.load(); });
  }
  ~OtherOwner() {
    _stop = true;
    _thread.join();
  }
  bool owning() const { return _owning; }

 private:
  void run() {
    Display* d = XOpenDisplay(nullptr);
    const ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    XSync(d, False);
    _owning = XGetSelectionOwner(d, clipboard) == w;
    while (!_stop) {
      if (!XPending(d)) {
        usleep(5000);
        continue;
      }
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != SelectionRequest || !_answers) continue;
      const XSelectionRequestEvent& r = e.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.time = r.time;
      reply.xselection.property = None;
      if (r.target == utf8) {
        XChangeProperty(d, r.requestor, r.property, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(_text.data()), static_cast<int>(_text.size()));
        reply.xselection.property = r.property;
      }
      XSendEvent(d, r.requestor, False, 0, &reply);
      XFlush(d);
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
  }

  const std::string _text;
  const bool _answers;
  std::atomic<bool> _owning{false};
  std::atomic<bool> _stop{false};
  std::thread _thread;
};

// A UTF8_STRING (or other target) conversion of CLIPBOARD by a client of this test.
std::string convert(Display* display, const char* target) {
  const ::Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom property = XInternAtom(display, "TEST_PASTE", False);
  XConvertSelection(display, XInternAtom(display, "CLIPBOARD", False), XInternAtom(display, target, False),
                    property, w, CurrentTime);
  XFlush(display);
  std::string out = "(no answer)";
  XEvent e;
  if (x11_waits::until([&] { return XCheckTypedWindowEvent(display, w, SelectionNotify, &e) == True; })) {
    out = "(refused)";
    if (e.xselection.property != None) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(display, w, property, 0, 1 << 16, True, AnyPropertyType, &type, &format, &count, &after,
                         &data);
      if (type == XA_ATOM) {
        out.clear();
        for (unsigned long a = 0; a < count; ++a) {
          char* name = XGetAtomName(display, reinterpret_cast<Atom*>(data)[a]);
          out += std::string(name) + " ";
          XFree(name);
        }
      } else {
        out.assign(reinterpret_cast<char*>(data), count);
      }
      XFree(data);
    }
  }
  XDestroyWindow(display, w);
  return out;
}

// A client that floods the selection with requests on a display of its
// own, keeping `backlog` of them before the program until it is stopped or
// `most` were answered. `sender` is given the flood's connection and window
// once and returns what sends one batch of 64.
class Flood {
 public:
  using Sender = std::function<std::function<void()>(Display*, ::Window)>;
  Flood(long backlog, long most, Sender sender)
      : _thread([this, backlog, most, sender = std::move(sender)] { run(backlog, most, sender); }) {}
  ~Flood() { stop(); }
  void stop() {
    _stopped = true;
    if (_thread.joinable()) _thread.join();
  }
  long answered() const { return _answered; }
  bool over() const { return _over; }

 private:
  void run(long backlog, long most, const Sender& sender) {
    Display* d = XOpenDisplay(nullptr);
    const ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const std::function<void()> send = sender(d, w);
    long sent = 0;
    while (!_stopped && _answered < most) {
      if (sent - _answered < backlog) {
        send();
        sent += 64;
        XFlush(d);
      } else if (!XPending(d)) {
        usleep(1000);
      }
      while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == SelectionNotify) ++_answered;
      }
    }
    _over = true;
    XDestroyWindow(d, w);
    XCloseDisplay(d);
  }

  std::atomic<long> _answered{0};
  std::atomic<bool> _stopped{false};
  std::atomic<bool> _over{false};
  std::thread _thread;
};

class TopClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* headless = std::getenv("VELBRIN_HEADLESS");
    _saved = headless ? headless : "";
    unsetenv("VELBRIN_HEADLESS");
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display: run the tests through ./velbrin test, which starts Xvfb";
    // Each case starts with nobody owning the selection, so that a case
    // waiting for the program's copy to take it does not take an earlier
    // case's ownership for it.
    XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), None, CurrentTime);
    XSync(display, False);
    register_class(u"TopClip", 0);
    top = CreateWindowExW(0, u"TopClip", u"", WS_POPUP | WS_VISIBLE, 40, 40, 120, 90, nullptr, nullptr, nullptr,
                          nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(win32::x11_window_of(top), 0u);
    ASSERT_TRUE(pump_until([&] {
      XWindowAttributes a{};
      return XGetWindowAttributes(display, static_cast<::Window>(win32::x11_window_of(top)), &a) &&
             a.map_state == IsViewable;
    }));
    win32test::set_debug_sink([this](const std::string& text) {
      std::lock_guard<std::mutex> lock(_debug_mutex);
      _debug += text;
    });
  }
  void TearDown() override {
    if (IsWindow(top)) DestroyWindow(top);
    pump();
    EXPECT_EQ(win32test::x11_resource_count(), 0u);
    win32test::set_debug_sink(nullptr);
    if (display) XCloseDisplay(display);
    setenv("VELBRIN_HEADLESS", _saved.c_str(), 1);
  }

  std::string debug() {
    std::lock_guard<std::mutex> lock(_debug_mutex);
    return _debug;
  }

  Display* display = nullptr;
  HWND top = nullptr;

 private:
  std::string _saved;
  std::mutex _debug_mutex;
  std::string _debug;
};

TEST_F(TopClipboard, TextCopiedIsReadByAnotherClientAndOwnReadsStayHere) {
  copy_text(top, u"Gr\u00fc\u00dfe \U0001F600");
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  ASSERT_TRUE(pump_until([&] { return XGetSelectionOwner(display, clipboard) != None; }));
  EXPECT_EQ(convert(display, "UTF8_STRING"), "Gr\u00fc\u00dfe \U0001F600");
  EXPECT_EQ(convert(display, "TARGETS"), "TARGETS UTF8_STRING ");
  EXPECT_EQ(convert(display, "PIXMAP"), "(refused)");
  // The program reads its own text from its store: nothing goes to the server.
  const size_t asked = win32test::x11_selection_reads();
  std::u16string text;
  ASSERT_TRUE(paste_text(top, &text));
  EXPECT_EQ(text, u"Gr\u00fc\u00dfe \U0001F600");
  EXPECT_EQ(win32test::x11_selection_reads(), asked);
}

TEST_F(TopClipboard, AnotherClientsTextIsRead) {
  OtherOwner other("from elsewhere \u2713", true);
  ASSERT_TRUE(other.owning());
  std::u16string text;
  // The program hears that it lost the selection a moment after the owner changed.
  ASSERT_TRUE(pump_until([&] { return paste_text(top, &text) && text == u"from elsewhere \u2713"; }))
      << "last read: " << text.size() << " units";
  EXPECT_EQ(win32test::clipboard_formats(), std::vector<uint32_t>{CF_UNICODETEXT});
}

TEST_F(TopClipboard, AnOwnerThatNeverAnswersGivesNoTextAfterABoundedWait) {
  copy_text(top, u"ours");
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  ASSERT_TRUE(pump_until([&] { return XGetSelectionOwner(display, clipboard) != None; }));
  OtherOwner silent("never sent", false);
  ASSERT_TRUE(silent.owning());
  // Once the program knows it lost the selection, a read asks the silent
  // owner, gives up and finds no text; the window's thread goes on.
  ASSERT_TRUE(pump_until([&] { return !IsClipboardFormatAvailable(CF_UNICODETEXT); }));
  std::u16string text;
  EXPECT_FALSE(paste_text(top, &text));
  pump();
}

TEST_F(TopClipboard, ErrorsForAWindowAnotherClientDestroyedAreLogged) {
  HWND view = CreateWindowExW(0, u"TopClip", u"", WS_CHILD | WS_VISIBLE, 0, 0, 60, 40, top, nullptr, nullptr,
                              nullptr);
  XDestroyWindow(display, static_cast<::Window>(win32::x11_window_of(top)));
  XSync(display, False);
  // The render thread presents before the window's thread hears of it.
  std::thread render([&] {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.hDeviceWindow = view;
    pp.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, view, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 0, 0);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->Release();
    d3d->Release();
  });
  render.join();
  EXPECT_NE(debug().find("X error"), std::string::npos) << debug();
  // The window goes on headless: moved, titled, shown, painted and destroyed.
  MoveWindow(top, 10, 10, 100, 80, TRUE);
  SetWindowTextW(top, u"still here");
  ShowWindow(view, SW_HIDE);
  InvalidateRect(top, nullptr, TRUE);
  pump();
  EXPECT_TRUE(IsWindow(top));
}

TEST_F(TopClipboard, AKeyWithoutAKnownSymbolTypesNothing) {
  SetFocus(top);
  int min_code = 0, max_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  const KeyCode spare = static_cast<KeyCode>(max_code - 1);
  KeySym unknown[2] = {0x0FFFFFF, 0x0FFFFFF};
  // Every client hears of the new mapping before the keys that follow it.
  XChangeKeyboardMapping(display, spare, 2, unknown, 1);
  log().clear();
  XTestFakeKeyEvent(display, spare, True, CurrentTime);
  XTestFakeKeyEvent(display, spare, False, CurrentTime);
  // A known key after it, to know the first has been read.
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, 'q'), True, CurrentTime);
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, 'q'), False, CurrentTime);
  XSync(display, False);
  ASSERT_TRUE(pump_until([&] {
    for (const Seen& s : log())
      if (s.message == WM_CHAR) return true;
    return false;
  }));
  std::vector<WPARAM> chars;
  for (const Seen& s : log())
    if (s.message == WM_CHAR) chars.push_back(s.wparam);
  EXPECT_EQ(chars, std::vector<WPARAM>{'q'});
}

// A client flooding the program's selection with requests: the bridge's
// stop (what an unload or the program's exit does) still comes while the
// flood goes on, not after the bridge has answered all of it.
TEST_F(TopClipboard, AFloodOfRequestsDoesNotHoldUpTheBridgesStop) {
  copy_text(top, u"flooded");
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  ASSERT_TRUE(pump_until([&] { return XGetSelectionOwner(display, clipboard) != None; }));
  // The flood keeps a backlog of requests before the bridge until it is
  // stopped, or until so many were answered that a bridge that never looks
  // at its stop flag would have to come to it.
  Flood flood(2000, 50000, [clipboard](Display* d, ::Window w) {
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False), property = XInternAtom(d, "TEST_FLOOD", False);
    return [=] {
      for (int i = 0; i < 64; ++i) XConvertSelection(d, clipboard, utf8, property, w, CurrentTime);
    };
  });
  // The bridge is answering the flood.
  const bool answering = x11_waits::until([&] { return flood.answered() >= 64 || flood.over(); });
  EXPECT_TRUE(answering && win32test::stop_x11_clipboard_bridge());
  const bool flooding_when_stopped = !flood.over();
  flood.stop();
  EXPECT_TRUE(flooding_when_stopped) << "the stop came only after " << flood.answered() << " answers";
  // A window made after the stop starts the bridge anew, as it is made: a
  // read at once finds another client's text, where without a bridge it
  // would find the store's own "flooded".
  HWND again = CreateWindowExW(0, u"TopClip", u"", WS_POPUP | WS_VISIBLE, 60, 60, 80, 60, nullptr, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(again, nullptr);
  std::u16string read;
  {
    OtherOwner other("elsewhere", true);
    ASSERT_TRUE(other.owning());
    paste_text(again, &read);
  }
  const bool bridged = read == u"elsewhere";
  EXPECT_TRUE(bridged) << "no bridge after the stop: the read found " << read.size() << " units of the store";
  // And the program's copy is on the display again.
  if (bridged) {
    copy_text(again, u"after the stop");
    EXPECT_TRUE(pump_until([&] { return XGetSelectionOwner(display, clipboard) != None; }));
    EXPECT_EQ(convert(display, "UTF8_STRING"), "after the stop");
  }
  DestroyWindow(again);
}

// A client flooding the bridge's window with requests (one that found the
// owner once and keeps asking it, owner or not) while another client owns
// the selection: the program's copy still takes the selection while the
// flood goes on. The bridge looks at the program's commands between turns
// of its events; a bridge that answered events for as long as any were
// waiting would come to the copy only after the flood.
TEST_F(TopClipboard, AFloodOfRequestsDoesNotHoldUpTheProgramsCopy) {
  copy_text(top, u"first");
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  ASSERT_TRUE(pump_until([&] { return XGetSelectionOwner(display, clipboard) != None; }));
  const ::Window bridge = XGetSelectionOwner(display, clipboard);
  OtherOwner other("theirs", true);
  ASSERT_TRUE(other.owning());
  // The flood keeps a backlog of requests before the bridge until it is
  // told to stop, or until so many were answered that a bridge that never
  // turns to its commands during it would have to come to the copy.
  Flood flood(8000, 50000, [bridge, clipboard](Display* d, ::Window w) {
    XEvent request{};
    request.xselectionrequest.type = SelectionRequest;
    request.xselectionrequest.owner = bridge;
    request.xselectionrequest.requestor = w;
    request.xselectionrequest.selection = clipboard;
    request.xselectionrequest.target = XA_STRING;  // refused: one answer, no property
    request.xselectionrequest.property = XInternAtom(d, "TEST_FLOOD", False);
    request.xselectionrequest.time = CurrentTime;
    return [=]() mutable {
      for (int i = 0; i < 64; ++i) XSendEvent(d, bridge, False, 0, &request);
    };
  });
  // The bridge is answering the flood (and has heard it lost the selection,
  // which came before).
  const bool answering = x11_waits::until([&] { return flood.answered() >= 64 || flood.over(); });
  EXPECT_TRUE(answering);
  copy_text(top, u"second");
  bool owned_during_flood = false;
  pump_until([&] {
    if (XGetSelectionOwner(display, clipboard) == bridge) owned_during_flood = !flood.over();
    return owned_during_flood || flood.over();
  });
  flood.stop();
  EXPECT_TRUE(owned_during_flood) << "the copy took the selection only after " << flood.answered() << " answers";
}

// Two threads trapping X errors on connections of their own at once, while
// another client's connection in the process (the host's) makes errors of
// its own: each trap sees only its own thread's errors, the host's handler
// sees only the host's, and is the process's handler again afterwards.
std::atomic<int> g_host_errors{0};
Display* g_host_display = nullptr;
std::atomic<int> g_strangers{0};  // errors on connections not the host's
int host_handler(Display* display, XErrorEvent*) {
  if (display == g_host_display) ++g_host_errors;
  else ++g_strangers;
  return 0;
}

// Both threads meet here, every round.
class Meeting {
 public:
  explicit Meeting(int parties) : _parties(parties) {}
  void meet() {
    std::unique_lock<std::mutex> lock(_mutex);
    const long round = _round;
    if (++_arrived == _parties) {
      _arrived = 0;
      ++_round;
      _met.notify_all();
      return;
    }
    _met.wait(lock, [&] { return _round != round; });
  }

 private:
  const int _parties;
  std::mutex _mutex;
  std::condition_variable _met;
  int _arrived = 0;
  long _round = 0;
};

TEST(X11Traps, TwoThreadsTrappingAtOnceEachSeeOnlyTheirOwnErrors) {
  g_host_display = XOpenDisplay(nullptr);
  ASSERT_NE(g_host_display, nullptr) << "no X display: run the tests through ./velbrin test, which starts Xvfb";
  XSetErrorHandler(host_handler);
  constexpr ::Window kNoWindow = 0x7FFFFFF0;  // no client's
  const auto ask = [](Display* d, bool bad) {
    XWindowAttributes a{};
    XGetWindowAttributes(d, bad ? kNoWindow : DefaultRootWindow(d), &a);
  };
  constexpr int kRounds = 40;
  Meeting meeting(3);
  // Each trapping thread's answers, round by round: whether the trap saw an error.
  std::vector<bool> first_failed(kRounds), second_failed(kRounds);
  const auto trapping = [&](bool first, std::vector<bool>* failed) {
    Display* d = XOpenDisplay(nullptr);
    for (int round = 0; round < kRounds; ++round) {
      // The first errs in even rounds, the second in odd ones; in rounds of
      // three the second makes its request after the first's trap has
      // ended, and the host's error comes while both traps are open.
      const bool bad = (round % 2 == 0) == first;
      const bool after_the_first = round % 3 == 0;
      meeting.meet();  // both start
      const bool ok = win32test::x11_trapped(d, [&] {
        meeting.meet();  // both traps are open
        meeting.meet();  // the host has made its error
        if (first || !after_the_first) ask(d, bad);
        if (!after_the_first) return;
        meeting.meet();  // the first's trap ends after this
        if (first) return;
        meeting.meet();  // it has ended
        ask(d, bad);
      });
      if (first && after_the_first) meeting.meet();
      (*failed)[size_t(round)] = !ok;
    }
    XCloseDisplay(d);
  };
  std::thread one(trapping, true, &first_failed);
  std::thread two(trapping, false, &second_failed);
  for (int round = 0; round < kRounds; ++round) {
    meeting.meet();
    meeting.meet();
    ask(g_host_display, true);
    XSync(g_host_display, False);
    meeting.meet();
    if (round % 3 == 0) {
      meeting.meet();
      meeting.meet();
    }
  }
  one.join();
  two.join();
  for (int round = 0; round < kRounds; ++round) {
    EXPECT_EQ(first_failed[size_t(round)], round % 2 == 0) << "round " << round;
    EXPECT_EQ(second_failed[size_t(round)], round % 2 == 1) << "round " << round;
  }
  EXPECT_EQ(g_host_errors, kRounds) << "the host's own errors reach its handler";
  EXPECT_EQ(g_strangers, 0) << "the traps' errors never do";
  const XErrorHandler now = XSetErrorHandler(host_handler);
  EXPECT_EQ(now, &host_handler);
  // And it hears the host's next error.
  ask(g_host_display, true);
  XSync(g_host_display, False);
  EXPECT_EQ(g_host_errors, kRounds + 1);
  XCloseDisplay(g_host_display);
}

// An EDIT in a window embedded in this test's X window, as a host embeds a
// plug-in's editor; top-level windows stay headless.
class EmbeddedClipboard : public x11_host::Fixture {
 protected:
  EmbeddedClipboard() : Fixture(120, 60) {}
};

TEST_F(EmbeddedClipboard, AFieldCopiesToAndPastesFromTheSelection) {
  register_class(u"EmbeddedClip", 0);
  HWND view = CreateWindowExW(0, u"EmbeddedClip", u"", WS_CHILD | WS_VISIBLE, 0, 0, 120, 60,
                              x11_host::as_parent(parent), nullptr, nullptr, nullptr);
  ASSERT_NE(view, nullptr);
  // The keyboard goes to a shown window only.
  ASSERT_TRUE(pump_until([&] {
    XWindowAttributes a{};
    return XGetWindowAttributes(display, static_cast<::Window>(win32::x11_window_of(view)), &a) &&
           a.map_state == IsViewable;
  }));
  HWND edit = CreateWindowExA(0, "EDIT", "12.5", WS_CHILD | WS_VISIBLE | ES_CENTER, 10, 10, 80, 16, view, nullptr,
                              nullptr, nullptr);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  pump();
  const auto ctrl = [&](KeySym sym) {
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L), key = XKeysymToKeycode(display, sym);
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    XSync(display, False);
  };
  const auto text = [&] {
    char buffer[32] = {};
    GetWindowTextA(edit, buffer, sizeof buffer);
    return std::string(buffer);
  };

  ctrl(XK_c);
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  ASSERT_TRUE(pump_until([&] { return XGetSelectionOwner(display, clipboard) != None; }));
  EXPECT_EQ(convert(display, "UTF8_STRING"), "12.5");

  OtherOwner other("3.25", true);
  ASSERT_TRUE(other.owning());
  // The program hears that it lost the selection a moment after the owner
  // changed; until then Ctrl+V pastes its own text again.
  ASSERT_TRUE(pump_until([&] {
    ctrl(XK_a);
    ctrl(XK_v);
    pump();
    return text() == "3.25";
  })) << text();
  DestroyWindow(view);
  pump();
  EXPECT_EQ(win32test::x11_resource_count(), 0u);
}

}  // namespace
