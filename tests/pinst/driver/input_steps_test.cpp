// The page driver's input files: every step as the file gives it, and lines
// the parser refuses, each refusal naming its line and keeping no step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InputSteps.h"
#include "program_end.h"

namespace {

using nuv::pinst::session::describe;
using nuv::pinst::session::parse_steps;
using Strings = std::vector<std::string>;

// Turns each parsed step back into its one-line form through describe, so a whole list compares as
// strings. The forms show what the parser fills in and normalises, such as "left" for a click or
// press given no button, and lower-case key names.
Strings described(const nuv::pinst::session::StepList& list) {
  Strings out;
  for (const auto& step : list.steps) out.push_back(describe(step));
  return out;
}

// Each case pairs a file's text with the steps it must yield, in order and with no error. The
// empty text yields no steps and no error.
TEST(PageDriverInput, StepsAsTheFileGivesThem) {
  struct Case {
    const char* text;
    Strings steps;
  };
  const Case cases[] = {
      {"move 10 20\npress\nrelease\n", {"move 10 20", "press left", "release left"}},
      {"press right\nrelease middle\n", {"press right", "release middle"}},
      {"click 384 286\nclick -5 32767 right", {"click 384 286 left", "click -5 32767 right"}},
      {"drag 398 1 398 90", {"drag 398 1 398 90"}},
      {"wheel -40\nwheel 3", {"wheel -40", "wheel 3"}},
      {"key Enter\nkey ctrl+a\nkey CTRL+Shift+C\nkey shift+tab\nkey f12\nkey 7", 
       {"key enter", "key ctrl+a", "key ctrl+shift+c", "key shift+tab", "key f12", "key 7"}},
      // The text is the rest of the line after one space, spaces and '#' kept.
      {"type C:\\a!plugin_path!b  # not a comment ", {"type C:\\a!plugin_path!b  # not a comment "}},
      {"type  x", {"type  x"}},
      {"type \xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5", {"type \xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5"}},
      {"clipboard c!WIN@[0x0017]!d\nclipboard", {"clipboard c!WIN@[0x0017]!d", "clipboard "}},
      {"close\nwait\n", {"close", "wait"}},
      // Comments, blank lines, indentation, Windows line ends.
      {"# a comment\n\n   \t\n  click 1 2\r\n\t# another\r\nwait\r\n", {"click 1 2 left", "wait"}},
      {"", {}},
  };
  // SCOPED_TRACE puts the input text into any failure's message, because one loop runs every case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // "in.txt" is the file name a refusal would carry; here every error must be empty.
    const auto list = parse_steps(c.text, "in.txt");
    EXPECT_EQ(list.error, "");
    EXPECT_EQ(described(list), c.steps);
  }
}

TEST(PageDriverInput, KeysAreVirtualKeysModifiersFirst) {
  // Keys become Windows virtual-key codes: the modifiers come first, in the order written (ctrl
  // then shift), then the key. A letter is given as its upper-case character. Typed text is held
  // as UTF-16, and each step keeps its line number counted from 1, so the fourth line gives 4.
  const auto list = parse_steps("key ctrl+shift+c\nkey home\nkey f1\ntype a\xc3\xa9", "in.txt");
  ASSERT_EQ(list.steps.size(), 4u);
  EXPECT_EQ(list.steps[0].keys, (std::vector<unsigned>{0x11, 0x10, 'C'}));
  EXPECT_EQ(list.steps[1].keys, (std::vector<unsigned>{0x24}));
  EXPECT_EQ(list.steps[2].keys, (std::vector<unsigned>{0x70}));
  EXPECT_EQ(list.steps[3].text, u"a\u00e9");
  EXPECT_EQ(list.steps[3].line, 4);
}

TEST(PageDriverInput, RefusedLinesNameTheLineAndKeepNothing) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The cases pin the limits. A coordinate is an integer from -32768 to 32767 written without '+'.
  // A wheel takes -1000 to 1000 notches but not 0. Function keys end at f12. Step names match only
  // in lower case. "type" needs exactly one space before a non-empty text with no control
  // character, no zero byte and no invalid UTF-8.
  const Case cases[] = {
      {"click 1 2\njump 3 4", "in.txt:2: unknown step 'jump' (move, press, release, click, drag, wheel, key, type, "
                              "clipboard, close or wait)"},
      {"Click 1 2", "in.txt:1: unknown step 'Click' (move, press, release, click, drag, wheel, key, type, "
                    "clipboard, close or wait)"},
      {"move 1", "in.txt:1: 'move' takes X Y"},
      {"move 1 2 left", "in.txt:1: 'move' takes X Y"},
      {"click 1", "in.txt:1: 'click' takes X Y and maybe a button"},
      {"click 1 2 left 4", "in.txt:1: 'click' takes X Y and maybe a button"},
      {"click 1 2 top", "in.txt:1: 'top' is not a button (left, right or middle)"},
      {"click 1x 2", "in.txt:1: '1x' is not a coordinate (an integer from -32768 to 32767)"},
      {"click 1 +2", "in.txt:1: '+2' is not a coordinate (an integer from -32768 to 32767)"},
      {"click 1 2.5", "in.txt:1: '2.5' is not a coordinate (an integer from -32768 to 32767)"},
      {"click 32768 0", "in.txt:1: '32768' is not a coordinate (an integer from -32768 to 32767)"},
      {"click 99999999999999999999 0",
       "in.txt:1: '99999999999999999999' is not a coordinate (an integer from -32768 to 32767)"},
      {"press left right", "in.txt:1: 'press' takes at most a button"},
      {"release up", "in.txt:1: 'up' is not a button (left, right or middle)"},
      {"drag 1 2 3", "in.txt:1: 'drag' takes four coordinates: X0 Y0 X1 Y1"},
      {"drag 1 2 3 y", "in.txt:1: 'y' is not a coordinate (an integer from -32768 to 32767)"},
      {"wheel 0", "in.txt:1: '0' is not a number of notches (-1000 to 1000, not 0)"},
      {"wheel 1001", "in.txt:1: '1001' is not a number of notches (-1000 to 1000, not 0)"},
      {"wheel", "in.txt:1: 'wheel' takes one number of notches"},
      {"key", "in.txt:1: 'key' takes one key, such as enter or ctrl+a"},
      {"key ctrl + a", "in.txt:1: 'key' takes one key, such as enter or ctrl+a"},
      {"key ctrl+", "in.txt:1: '' is not a key name"},
      {"key ctrl+foo", "in.txt:1: 'foo' is not a key name"},
      {"key f13", "in.txt:1: 'f13' is not a key name"},
      {"key a+b", "in.txt:1: 'a' is not a modifier (shift, ctrl or alt)"},
      {"key ctrl+ctrl+a", "in.txt:1: 'ctrl' is held twice"},
      {"type", "in.txt:1: 'type' needs a text"},
      {"type ", "in.txt:1: 'type' needs a text"},
      {"type\tx", "in.txt:1: 'type' and its text are separated by one space"},
      {"type a\tb", "in.txt:1: the text holds a control character (use key for Enter or Tab)"},
      {"type a\x7f", "in.txt:1: the text holds a control character (use key for Enter or Tab)"},
      {"type \xff\xfe", "in.txt:1: the text is not UTF-8"},
      {"type \xc3", "in.txt:1: the text is not UTF-8"},
      {std::string("type a\0b", 8), "in.txt:1: the text holds a zero byte"},
      {"clipboard\xc3\xa9", "in.txt:1: unknown step 'clipboard\xc3\xa9' (move, press, release, click, drag, wheel, "
                            "key, type, clipboard, close or wait)"},
      {"close now", "in.txt:1: 'close' takes nothing"},
      {"# fine\n\nwait\nwait 2", "in.txt:4: 'wait' takes nothing"},
  };
  // Every case checks both the exact message and that no step survives.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto list = parse_steps(c.text, "in.txt");
    EXPECT_EQ(list.error, c.error);
    EXPECT_TRUE(list.steps.empty());
  }
}

// load_steps reads from disk. A path that cannot be read gives "<path>: cannot be read". A file
// larger than 1 MiB is refused before it is parsed. A directory yields no steps; only that is
// checked here, not its error.
TEST(PageDriverInput, FilesThatCannotBeInputs) {
  // The process id in the folder name gives each process its own folder. The folder is removed at
  // the test's end and is also registered for removal when the program ends.
  const auto dir = std::filesystem::temp_directory_path() / ("velbrin-steps-" + std::to_string(::getpid()));
  testsupport::remove_when_the_program_ends(dir);
  std::filesystem::create_directories(dir);
  const std::string missing = (dir / "missing.txt").string();
  EXPECT_EQ(nuv::pinst::session::load_steps(missing).error, missing + ": cannot be read");
  const std::string big = (dir / "big.txt").string();
  // (1 << 20) + 1 = 1048577 bytes, one byte over the 1 MiB limit.
  std::ofstream(big, std::ios::binary) << std::string((1 << 20) + 1, '#');
  EXPECT_EQ(nuv::pinst::session::load_steps(big).error, big + ": bigger than 1 MiB, not an input file");
  EXPECT_EQ(nuv::pinst::session::load_steps(dir.string()).steps.size(), 0u);
  std::filesystem::remove_all(dir);
}

// The committed accept input: each click 10 pixels into what it clicks on
// the shipped pages (the welcome page's zone, Accept, Next, Quit).
TEST(PageDriverInput, TheAcceptInputClicksThroughThePages) {
  // PINST_ACCEPT_INPUT names the committed input file, which is loaded from disk like any other.
  // Its steps alternate a click and a wait and end on a click. The last two clicks land on the
  // same spot, 384 306.
  const auto list = nuv::pinst::session::load_steps(PINST_ACCEPT_INPUT);
  EXPECT_EQ(list.error, "");
  EXPECT_EQ(described(list),
            (Strings{"click 10 10 left", "wait", "click 384 286 left", "wait", "click 384 306 left", "wait",
                     "click 384 306 left"}));
}

}  // namespace
