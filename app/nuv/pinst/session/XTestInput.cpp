#include "XTestInput.h"

#include <windows.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

namespace nuv::pinst::session {

namespace {

KeySym keysym_of(unsigned vk) {
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= VK_F1 && vk <= VK_F12) return XK_F1 + (vk - VK_F1);
  switch (vk) {
    case VK_SHIFT: return XK_Shift_L;
    case VK_CONTROL: return XK_Control_L;
    case VK_MENU: return XK_Alt_L;
    case VK_RETURN: return XK_Return;
    case VK_ESCAPE: return XK_Escape;
    case VK_TAB: return XK_Tab;
    case VK_BACK: return XK_BackSpace;
    case VK_DELETE: return XK_Delete;
    case VK_INSERT: return XK_Insert;
    case VK_HOME: return XK_Home;
    case VK_END: return XK_End;
    case VK_PRIOR: return XK_Prior;
    case VK_NEXT: return XK_Next;
    case VK_LEFT: return XK_Left;
    case VK_RIGHT: return XK_Right;
    case VK_UP: return XK_Up;
    case VK_DOWN: return XK_Down;
    case VK_SPACE: return XK_space;
    default: return NoSymbol;
  }
}

unsigned x_button(InputStep::Button button) {
  switch (button) {
    case InputStep::Button::kRight: return 3;
    case InputStep::Button::kMiddle: return 2;
    default: return 1;
  }
}

}  // namespace

XTestInput::~XTestInput() {
  if (_display) XCloseDisplay(_display);
}

bool XTestInput::open() {
  if (_display) return true;
  _display = XOpenDisplay(nullptr);
  if (!_display) return false;
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(_display, &event_base, &error_base, &major, &minor)) {
    XCloseDisplay(_display);
    _display = nullptr;
    return false;
  }
  return true;
}

void XTestInput::sync() { XSync(_display, False); }

void XTestInput::move_to(unsigned long window, int x, int y) {
  if (!_display) return;
  int root_x = x, root_y = y;
  ::Window child = 0;
  XTranslateCoordinates(_display, window, DefaultRootWindow(_display), x, y, &root_x, &root_y, &child);
  XTestFakeMotionEvent(_display, -1, root_x, root_y, CurrentTime);
  sync();
}

void XTestInput::button(InputStep::Button button, bool down) {
  if (!_display) return;
  XTestFakeButtonEvent(_display, x_button(button), down ? True : False, CurrentTime);
  sync();
}

void XTestInput::click(unsigned long window, int x, int y, InputStep::Button b) {
  move_to(window, x, y);
  button(b, true);
  button(b, false);
}

void XTestInput::wheel(int notches) {
  if (!_display) return;
  // Buttons 4 and 5: a notch away from and towards the user.
  const unsigned b = notches > 0 ? 4 : 5;
  for (int n = notches > 0 ? notches : -notches; n > 0; --n) {
    XTestFakeButtonEvent(_display, b, True, CurrentTime);
    XTestFakeButtonEvent(_display, b, False, CurrentTime);
  }
  sync();
}

void XTestInput::key_code(unsigned code, bool down) { XTestFakeKeyEvent(_display, code, down ? True : False, CurrentTime); }

void XTestInput::key(const std::vector<unsigned>& keys) {
  if (!_display) return;
  std::vector<unsigned> codes;
  for (unsigned vk : keys) {
    const KeySym sym = keysym_of(vk);
    const unsigned code = sym == NoSymbol ? 0 : XKeysymToKeycode(_display, sym);
    if (code != 0) codes.push_back(code);
  }
  for (unsigned code : codes) key_code(code, true);
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) key_code(*it, false);
  sync();
}

void XTestInput::type(const std::u16string& text) {
  if (!_display) return;
  const unsigned shift = XKeysymToKeycode(_display, XK_Shift_L);
  int min_code = 0, max_code = 0;
  XDisplayKeycodes(_display, &min_code, &max_code);
  const KeyCode spare = static_cast<KeyCode>(max_code - 1);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    const KeySym sym = c < 0x100 ? KeySym(c) : KeySym(0x1000000 + c);
    const KeyCode code = XKeysymToKeycode(_display, sym);
    if (code != 0 && XkbKeycodeToKeysym(_display, code, 0, 0) == sym) {
      key_code(code, true);
      key_code(code, false);
    } else if (code != 0 && XkbKeycodeToKeysym(_display, code, 0, 1) == sym) {
      key_code(shift, true);
      key_code(code, true);
      key_code(code, false);
      key_code(shift, false);
    } else {
      // Not on the keyboard: a spare key gets the character. Its receiver
      // must read the new map before the key, so the mapping goes first and
      // the key a moment later.
      KeySym both[2] = {sym, sym};
      XChangeKeyboardMapping(_display, spare, 2, both, 1);
      sync();
      usleep(20000);
      key_code(spare, true);
      key_code(spare, false);
      sync();
    }
  }
  // In one burst: a receiver completing what is typed as it goes (a file
  // chooser) takes the whole text before it completes.
  sync();
}

void XTestInput::close(unsigned long window) {
  if (!_display) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(_display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(_display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(_display, window, False, NoEventMask, &event);
  sync();
}

bool XTestInput::grab(unsigned long window, int& width, int& height, std::vector<uint32_t>& pixels) {
  if (!_display) return false;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(_display, window, &attributes) || attributes.map_state != IsViewable) return false;
  XImage* image = XGetImage(_display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return false;
  width = attributes.width;
  height = attributes.height;
  pixels.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
  XDestroyImage(image);
  return true;
}

bool XTestInput::send(const InputStep& step, unsigned long window) {
  using Kind = InputStep::Kind;
  switch (step.kind) {
    case Kind::kMove: move_to(window, step.x, step.y); return true;
    case Kind::kPress: button(step.button, true); return true;
    case Kind::kRelease: button(step.button, false); return true;
    case Kind::kClick: click(window, step.x, step.y, step.button); return true;
    case Kind::kDrag:
      move_to(window, step.x, step.y);
      button(InputStep::Button::kLeft, true);
      move_to(window, step.x2, step.y2);
      button(InputStep::Button::kLeft, false);
      return true;
    case Kind::kWheel: wheel(step.notches); return true;
    case Kind::kKey: key(step.keys); return true;
    case Kind::kType: type(step.text); return true;
    case Kind::kClose: close(window); return true;
    case Kind::kClipboard:
    case Kind::kWait: return false;
  }
  return false;
}

}  // namespace nuv::pinst::session
