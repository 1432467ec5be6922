// zenity's file chooser (GTK's) answered as a user does, from a display
// connection of the test's own: the path typed into the location field and
// Return pressed once the chooser will take it, with waits on what the X
// server shows rather than pauses.
//
//   const std::string failed =
//       zenity_chooser::answer(d, chooser, path, zenity_chooser::Settled::kNothingNamed);
//   // "" once the chooser took the path and went; else the step that did
//   // not come, the chooser ended so that its program goes on
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "x11_waits.h"

namespace zenity_chooser {

// The characters of a UTF-8 text.
inline std::vector<char32_t> characters(const std::string& text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

// Latin-1 key symbols are the characters' own codes, the others are the
// code plus 0x01000000.
inline KeySym keysym_of(char32_t c) { return c < 0x100 ? KeySym(c) : KeySym(0x01000000 | c); }

// How the tests type: keys tapped as a user does, with Shift held where the
// keyboard map puts a symbol on the shifted level. The server's map is US
// English: a letter beyond ASCII ("ä", "–", the "ü" of a TMPDIR) is given a
// keycode without symbols before the text that holds it is typed, as input
// methods and typing tools do, for as long as this object lives. The
// binding must outlive the keys typed with it: a client looks a key up in
// the map as it is when the client reads the key, so the object lives until
// the keys were read (a chooser gone, x11_waits::caught_up, or what the keys
// did seen).
//
//   zenity_chooser::Keyboard keyboard(d);
//   if (!keyboard.type(path)) ...   // no spare keycode was left for a letter
//   keyboard.key(XK_Return);
class Keyboard {
 public:
  explicit Keyboard(Display* d) : _d(d) {}
  ~Keyboard() {
    for (const auto& [sym, code] : _bound) {
      KeySym none[2] = {NoSymbol, NoSymbol};
      XChangeKeyboardMapping(_d, code, 2, none, 1);
    }
    XSync(_d, False);
  }
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // False, typing nothing, for a symbol neither the map nor a spare keycode
  // has.
  bool key(KeySym sym) {
    // A letter beyond ASCII gets a key of this object's own, even where
    // another test's binding has one that may go before our keys are read.
    KeyCode code = is_beyond_ascii(sym) ? 0 : XKeysymToKeycode(_d, sym);
    bool shifted = false;
    if (const auto bound = _bound.find(sym); bound != _bound.end()) {
      code = bound->second;
    } else if (code != 0) {
      shifted = XkbKeycodeToKeysym(_d, code, 0, 0) != sym;
    } else if ((code = bind(sym)) == 0) {
      return false;
    }
    const KeyCode shift = XKeysymToKeycode(_d, XK_Shift_L);
    if (shifted) XTestFakeKeyEvent(_d, shift, True, CurrentTime);
    XTestFakeKeyEvent(_d, code, True, CurrentTime);
    XTestFakeKeyEvent(_d, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(_d, shift, False, CurrentTime);
    XSync(_d, False);
    return true;
  }
  // A UTF-8 text, character by character; false where a character could
  // not be typed (then none is). The keys the text needs are bound before
  // the first is typed.
  bool type(const std::string& text) {
    if (!bind_all(text)) return false;
    for (char32_t c : characters(text))
      if (!key(keysym_of(c))) return false;
    return true;
  }
  // Binds the keys a text needs now (a client that reads the map once may
  // miss a key bound later); false where no spare keycode is left.
  bool bind_all(const std::string& text) {
    for (char32_t c : characters(text)) {
      const KeySym sym = keysym_of(c);
      if (is_beyond_ascii(sym) && !_bound.count(sym) && !bind(sym)) return false;
    }
    return true;
  }

 private:
  static bool is_beyond_ascii(KeySym sym) {
    return (sym >= 0xA0 && sym <= 0xFF) || (sym & 0xFF000000) == 0x01000000;
  }
  // A spare keycode (one without symbols) given `sym`; 0 when none is left.
  // The server is held meanwhile, so that no other client takes the same
  // keycode between the look and the binding.
  KeyCode bind(KeySym sym) {
    XGrabServer(_d);
    int min = 0, max = 0;
    XDisplayKeycodes(_d, &min, &max);
    int per = 0;
    KeySym* map = XGetKeyboardMapping(_d, KeyCode(min), max - min + 1, &per);
    int code = max;
    for (; map && code >= min; --code) {
      bool empty = true;
      for (int k = 0; k < per && empty; ++k) empty = map[(code - min) * per + k] == NoSymbol;
      if (empty) break;
    }
    if (map) XFree(map);
    if (!map || code < min) {
      XUngrabServer(_d);
      XSync(_d, False);
      return 0;
    }
    KeySym syms[2] = {sym, sym};
    XChangeKeyboardMapping(_d, code, 2, syms, 1);
    XUngrabServer(_d);
    XSync(_d, False);
    _bound[sym] = KeyCode(code);
    return KeyCode(code);
  }

  Display* _d;
  std::map<KeySym, KeyCode> _bound;
};

inline void geometry(Display* d, ::Window w, int* x, int* y, int* width, int* height) {
  XWindowAttributes a{};
  XGetWindowAttributes(d, w, &a);
  ::Window child = 0;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, x, y, &child);
  *width = a.width;
  *height = a.height;
}

// A popup (an override-redirect window) lies over part of the rectangle.
inline bool covered(Display* d, int x, int y, int width, int height) {
  ::Window root_return, parent_return, *children = nullptr;
  unsigned count = 0;
  XQueryTree(d, DefaultRootWindow(d), &root_return, &parent_return, &children, &count);
  bool over = false;
  for (unsigned c = 0; c < count && !over; ++c) {
    XWindowAttributes a;
    over = XGetWindowAttributes(d, children[c], &a) && a.map_state == IsViewable && a.override_redirect &&
           a.x < x + width && x < a.x + a.width && a.y < y + height && y < a.y + a.height;
  }
  if (children) XFree(children);
  return over;
}

// A row of the chooser's list drawn chosen: a band of the selection's blue
// across the list, taller than a focus frame's line.
inline bool row_chosen(Display* d, ::Window w) {
  int x, y, width, height;
  geometry(d, w, &x, &y, &width, &height);
  XImage* image = XGetImage(d, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return false;
  int band = 0;
  for (int j = 0; j < height && band < 10; ++j) {
    int blue = 0;
    for (int i = 0; i < width; ++i) {
      const unsigned long p = XGetPixel(image, i, j);
      blue += (p & 0xFF) >= 0xC0 && ((p >> 16) & 0xFF) <= 0x60;
    }
    band = blue >= width / 2 ? band + 1 : 0;
  }
  XDestroyImage(image);
  return band >= 10;
}

// The chooser's text field at its top drawn with the focus ring: a line of
// the ring's blue across most of the window.
inline bool field_focused(Display* d, ::Window w) {
  constexpr int kTop = 120;  // the field lies in the band below the dialog's top
  int x, y, width, height;
  geometry(d, w, &x, &y, &width, &height);
  const int rows = std::min(height, kTop);
  XImage* image = XGetImage(d, w, 0, 0, unsigned(width), unsigned(rows), AllPlanes, ZPixmap);
  if (!image) return false;
  bool ring = false;
  for (int j = 0; j < rows && !ring; ++j) {
    int blue = 0;
    for (int i = 0; i < width; ++i) {
      const unsigned long p = XGetPixel(image, i, j);
      const int r = int((p >> 16) & 0xFF), b = int(p & 0xFF);
      blue += b >= 0xC0 && r <= 0x80 && b - r >= 0x60;
    }
    ring = blue >= width / 2;
  }
  XDestroyImage(image);
  return ring;
}

// How the chooser's OK button is drawn, told from the labels in the
// dialog's bottom row, OK's rightmost beside Cancel's: live, its label as
// dark as Cancel's, or dull, clearly paler. Unknown while a popup of the
// chooser lies over that row.
enum Drawn { kUnknown, kDull, kLive };
inline Drawn accept_drawn(Display* d, ::Window w) {
  constexpr int kRow = 45;  // the buttons' row at the dialog's bottom
  int x, y, width, height;
  geometry(d, w, &x, &y, &width, &height);
  if (height <= kRow || covered(d, x, y + height - kRow, width, kRow)) return kUnknown;
  XImage* image = XGetImage(d, w, 0, height - kRow, unsigned(width), kRow, AllPlanes, ZPixmap);
  if (!image) return kUnknown;
  // Labels: runs of columns holding a pixel darker than the buttons'
  // frames, each with its darkest pixel.
  struct Label {
    int last;
    int darkest;
  };
  std::vector<Label> labels;
  for (int i = 0; i < width; ++i) {
    int darkest = 255;
    for (int j = 0; j < kRow; ++j) {
      const unsigned long p = XGetPixel(image, i, j);
      darkest = std::min({darkest, int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)});
    }
    if (darkest >= 0xA0) continue;
    if (!labels.empty() && i - labels.back().last <= 8) {
      labels.back().last = i;
      labels.back().darkest = std::min(labels.back().darkest, darkest);
    } else {
      labels.push_back({i, darkest});
    }
  }
  XDestroyImage(image);
  if (labels.size() < 2) return kUnknown;
  const int ok = labels[labels.size() - 1].darkest, cancel = labels[labels.size() - 2].darkest;
  if (ok <= cancel + 0x20) return kLive;
  if (ok >= cancel + 0x40) return kDull;
  return kUnknown;
}

// What the chooser shows once it has read its folder and set itself up,
// before the path goes in: nothing named yet (a save under no proposed
// name: OK drawn insensitive), the proposed file chosen in the list (a
// load), or OK drawn live (a folder to pick, which the folder shown
// answers until a path is typed).
enum class Settled { kNothingNamed, kProposalChosen, kAcceptLive };

// Types a path into the chooser and accepts it with Return, as a user does;
// "" once Return is pressed, else the step at which the chooser did not come
// to take it.
// - The chooser sets itself up from its folder, read in the background;
//   a proposed file chosen after the path is typed would replace it.
// - Return goes to OK, which the chooser keeps insensitive while its
//   field names no file, and for a save it brings OK's state up to date
//   only a while after the field last changed: Return before that is
//   dropped. So a file's path goes in such that every text on the way
//   names a file ("/" and the name first, then the folders in front of
//   the name), and Return waits until OK is drawn live.
// - The field pops up a list of the completions of the text before the
//   cursor, from the folder read in the background, and completes a
//   folder's name with its slash. A list popping up after Return cancels
//   the press of OK that Return started, and the list selects the row
//   under a moving pointer, which Return would then take. So End puts the
//   whole path before the cursor, which at most one file completes (no
//   list then), and the pointer stays off the chooser.
// - A folder's path goes in with its slash, as the field would complete
//   it, and names an empty folder: nothing left to complete.
// - Where the list has the keys, the first slash opens the field, which
//   takes the keys only a while later: the keys after it wait until the
//   field is drawn with the focus ring.
inline std::string type_into(Display* d, Keyboard& keyboard, ::Window w, const std::string& path, Settled settled) {
  int x, y, width, height;
  geometry(d, w, &x, &y, &width, &height);
  XTestFakeMotionEvent(d, -1, x + width + 10, y + height / 2, CurrentTime);
  // What a window manager does for a new dialog: the keyboard goes to it.
  XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
  if (!x11_waits::until([&] { return x11_waits::has_focus(d, w); })) return "it never had the keyboard focus";
  if (!x11_waits::until([&] {
        switch (settled) {
          case Settled::kNothingNamed: return accept_drawn(d, w) == kDull;
          case Settled::kProposalChosen: return row_chosen(d, w);
          case Settled::kAcceptLive: return accept_drawn(d, w) == kLive;
        }
        return false;
      })) {
    switch (settled) {
      case Settled::kNothingNamed: return "it never showed OK insensitive, set up with no file named";
      case Settled::kProposalChosen: return "it never showed the proposed file chosen in its list";
      case Settled::kAcceptLive: return "it never showed OK live, set up on its folder";
    }
  }
  // The first slash opens the location field where the list had the keys.
  keyboard.key(XK_slash);
  if (!x11_waits::caught_up(d, w)) return "it never read the first slash";
  if (!x11_waits::until([&] { return field_focused(d, w); })) return "its location field never opened";
  const size_t cut = path.back() == '/' ? path.size() : path.rfind('/') + 1;
  if (cut < path.size()) {
    if (!keyboard.type(path.substr(cut))) return "no spare key was left for the name";
    keyboard.key(XK_Home);
    keyboard.key(XK_Right);
  }
  if (!keyboard.type(path.substr(1, cut - 1))) return "no spare key was left for the path";
  keyboard.key(XK_End);
  if (!x11_waits::caught_up(d, w)) return "it never read the path typed";
  if (!x11_waits::until([&] { return accept_drawn(d, w) == kLive; })) return "it never showed OK live for the path typed";
  keyboard.key(XK_Return);
  return "";
}

// The window is no longer shown (or no longer exists).
inline bool gone(Display* d, ::Window w) {
  XWindowAttributes a{};
  return !XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable;
}

// Ends the client of a window that did not take what it was given, so that
// the program waiting for it goes on and the test reports.
inline void end_client(Display* d, ::Window w) {
  XKillClient(d, w);
  XSync(d, False);
}

// Answers the chooser with the path as a user does (type_into) and waits
// until its window has gone; "" then. Where the window stays, once the
// chooser has read the Return, with OK drawn live (a press it dropped),
// Return is pressed once more. Otherwise the step that did not come, after
// the chooser's client was ended so that the program waiting for it goes
// on (`before_end` first, to keep what it showed). Each wait is for what
// the display shows, up to the hang margin (hang_limit.h).
inline std::string answer(Display* d, ::Window w, const std::string& path, Settled settled,
                          const std::function<void()>& before_end = nullptr) {
  // Its keys stay bound until the chooser has gone.
  Keyboard keyboard(d);
  std::string failed =
      keyboard.bind_all(path) ? type_into(d, keyboard, w, path, settled) : "no spare key was left for the path";
  for (int press = 1; failed.empty(); ++press) {
    // The chooser has read the Return once it answers a ping sent after it;
    // a save still looks at the file in the background before the window
    // goes, which a while (kDropped) covers on any machine.
    constexpr std::chrono::seconds kDropped{15};
    const bool read = x11_waits::caught_up(d, w) || gone(d, w);
    const std::chrono::milliseconds give_up = read && press == 1 ? kDropped : testsupport::hang_time_left();
    if (x11_waits::until([&] { return gone(d, w); }, give_up)) break;
    if (!read) {
      failed = "it never read the Return";
    } else if (press == 2) {
      failed = "it stayed open after Return, pressed twice";
    } else if (accept_drawn(d, w) != kLive) {
      failed = "it stayed open after Return, with OK not live";
    } else {
      keyboard.key(XK_Return);
    }
  }
  if (!failed.empty()) {
    if (before_end) before_end();
    end_client(d, w);
  }
  return failed;
}

}  // namespace zenity_chooser
