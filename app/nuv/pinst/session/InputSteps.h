// The page driver's input file: what a user does to the installer's pages,
// one step per line, read whole before anything runs.
//
// Plain UTF-8 text. Blank lines and lines whose first non-blank character
// is '#' are skipped; a line's words are separated by spaces or tabs.
// Coordinates are the window's content coordinates (integers, -32768 to
// 32767); buttons are left (the default), right or middle.
//
//   move X Y               the pointer goes to (X, Y)
//   press [BUTTON]         a button goes down where the pointer is
//   release [BUTTON]       and up again
//   click X Y [BUTTON]     move, press and release
//   drag X0 Y0 X1 Y1       move to (X0, Y0), press left, move to (X1, Y1),
//                          release left
//   wheel N                N notches (-1000 to 1000, not 0), positive away
//                          from the user
//   key SPEC               a key pressed and released, with modifiers held
//                          around it: "enter", "ctrl+a", "ctrl+shift+c",
//                          "shift+tab" (names below, any case)
//   type TEXT              TEXT typed as characters: everything after the
//                          one space that follows "type", spaces included;
//                          no control characters (use key for Enter, Tab)
//   clipboard TEXT         the clipboard holds TEXT (as "type"; may be empty)
//   close                  the user asks the window to close
//   wait                   the steps after it wait for the script's next
//                          wait for a click
//
// Steps go in batches: the first batch when the script first waits for a
// click with its page on screen, each later one after a "wait" line once
// the script waits anew. A picture of the window is saved when a batch
// starts on a page that a synchronisation has changed.
//
// Key names: a to z, 0 to 9, f1 to f12, enter, escape, tab, backspace,
// delete, insert, home, end, pageup, pagedown, left, right, up, down, space;
// modifiers shift, ctrl, alt.
//
//   nuv::pinst::session::StepList list = nuv::pinst::session::load_steps("accept.txt");
//   if (!list.error.empty()) { std::fprintf(stderr, "%s\n", list.error.c_str()); return; }
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nuv::pinst::session {

struct InputStep {
  enum class Kind { kMove, kPress, kRelease, kClick, kDrag, kWheel, kKey, kType, kClipboard, kClose, kWait };
  enum class Button { kLeft = 0, kRight = 1, kMiddle = 2 };

  Kind kind = Kind::kWait;
  int line = 0;  // in the file, from 1
  int x = 0, y = 0;
  int x2 = 0, y2 = 0;  // drag's end
  Button button = Button::kLeft;
  int notches = 0;
  std::vector<unsigned> keys;  // virtual keys: the modifiers in order, then the key
  std::u16string text;         // type, clipboard
};

struct StepList {
  std::vector<InputStep> steps;
  // Empty when the whole file was read; else "<source>:<line>: <why>" and
  // no steps.
  std::string error;
};

// `source` names the text in the error.
StepList parse_steps(std::string_view text, const std::string& source);
// Reads and parses a file (its name is the source).
StepList load_steps(const std::string& path);

// One step as a line of the file would give it, canonical (keys by name,
// text as UTF-8): "click 10 20 left", "key ctrl+a".
std::string describe(const InputStep& step);

}  // namespace nuv::pinst::session
