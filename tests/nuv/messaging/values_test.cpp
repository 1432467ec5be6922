// Small value classes: argument splitting and delegates.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "nuv/util/ArgcArgvParser.h"
#include "nuv/util/Delegate.h"

namespace {

using nuv::util::ArgcArgvParser;
using nuv::util::Delegate;

// Parses one line with a fresh parser and returns argv as strings; argc starts at -1 and argv at
// null, so the loop copies nothing unless get fills them in.
std::vector<std::string> split(const char* line, bool has_program_name, const char* separators) {
  ArgcArgvParser parser;
  parser.parse(line, has_program_name, separators);
  int argc = -1;
  char** argv = nullptr;
  parser.get(argc, argv);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

// With has_program_name false, every expected list begins with an empty first argument, even when
// the line itself is empty.
TEST(ArgcArgvParser, SplitsAsTheInstallerReadsItsCommandLine) {
  const char* seps = " \n\t\b\v";
  struct Case {
    const char* line;
    std::vector<std::string> args;
  };
  // Quotes group text and also split words: "a\"\"b" gives an empty argument between a and b. An
  // unclosed quote runs to the end of the line, as in "\"x y" giving "x y". A lone trailing quote
  // adds nothing, but a quote followed by a space keeps that space as an argument.
  const Case cases[] = {
      {"a \"b c\" d", {"", "a", "b c", "d"}},
      {"a\"\"b", {"", "a", "", "b"}},
      {"\"x y", {"", "x y"}},
      {"", {""}},
      {"a \"", {"", "a"}},
      {"a \" ", {"", "a", " "}},
      {"  one\ttwo\nthree\vfour\bfive  ", {"", "one", "two", "three", "four", "five"}},
      {"x\"y z\"w", {"", "x", "y z", "w"}},
      {"\"\"", {"", ""}},
  };
  // The line is added to the failure message so that a failing case can be told apart from the
  // others.
  for (const Case& c : cases) EXPECT_EQ(split(c.line, false, seps), c.args) << "line «" << c.line << "»";
}

TEST(ArgcArgvParser, ProgramNameAndReuse) {
  // With has_program_name true, the first word becomes argv[0] and no empty slot is added. In the
  // comma case, runs of separators outside quotes give no empty arguments.
  EXPECT_EQ(split("prog -x", true, " "), (std::vector<std::string>{"prog", "-x"}));
  EXPECT_EQ(split("a,b,,c", true, ","), (std::vector<std::string>{"a", "b", "c"}));

  // A parser that was never parsed hands back 0 and null. argv is preset to a non-null value to
  // show that get overwrites it.
  ArgcArgvParser parser;
  int argc = -1;
  char** argv = reinterpret_cast<char**>(1);
  parser.get(argc, argv);
  EXPECT_EQ(argc, 0);
  EXPECT_EQ(argv, nullptr);
  // An empty line still gives zero arguments and a null argv, yet is_parsed reports true: it tells
  // that a parse happened, not that arguments exist.
  parser.parse("", true, " ");
  parser.get(argc, argv);
  EXPECT_EQ(argc, 0);
  EXPECT_EQ(argv, nullptr);
  EXPECT_TRUE(parser.is_parsed());
  parser.parse("one two", true, " ");
  parser.parse("three", true, " ");  // the previous arguments are dropped
  parser.get(argc, argv);
  ASSERT_EQ(argc, 1);
  EXPECT_STREQ(argv[0], "three");
}

// Counts its calls and keeps the last value passed, so the tests can tell whether a delegate
// really reached a method.
struct Target {
  int calls = 0;
  int last = 0;
  int plain() { return ++calls; }
  void with_ref(int& value) {
    last = value;
    ++calls;
  }
  int with_ptr(const std::string* text) { return static_cast<int>(text->size()); }
  int read_only() const { return 42; }
};

// An unset delegate returns 0 from call, with or without a parameter, and two unset delegates
// compare equal.
TEST(Delegate, CallsBindsAndCompares) {
  Delegate empty, other_empty;
  EXPECT_FALSE(empty.is_set());
  EXPECT_TRUE(empty == other_empty);
  EXPECT_EQ(empty.call(), 0);
  int value = 5;
  EXPECT_EQ(empty.call(value), 0);

  Target t;
  Delegate plain = Delegate::bind<&Target::plain>(&t);
  EXPECT_TRUE(plain.is_set());
  EXPECT_EQ(plain.get_context(), &t);
  // A method without a parameter reports a null parameter type, while with_ref reports
  // typeid(int).
  EXPECT_EQ(plain.get_param_type(), nullptr);
  EXPECT_EQ(plain.call(), 1);
  EXPECT_EQ(plain.call(), 2);

  Delegate by_ref = Delegate::bind<&Target::with_ref>(&t);
  EXPECT_EQ(*by_ref.get_param_type(), typeid(int));
  value = 9;
  // with_ref returns void, so call returns 0 even though the value did reach last.
  EXPECT_EQ(by_ref.call(value), 0);
  EXPECT_EQ(t.last, 9);
  EXPECT_EQ(by_ref.call(), 0);  // no parameter: not called
  // The count is 3: two calls through plain and one through by_ref with a value; the call without
  // a parameter added none.
  EXPECT_EQ(t.calls, 3);

  std::string text = "abcd";
  // with_ptr takes a pointer, yet call is given the string itself; the result 4 is the size of
  // "abcd".
  EXPECT_EQ(Delegate::bind<&Target::with_ptr>(&t).call(text), 4);
  const Target& ct = t;
  // A const method binds through a pointer to a const object.
  EXPECT_EQ(Delegate::bind<&Target::read_only>(&ct).call(), 42);

  Delegate copy = plain;
  EXPECT_TRUE(copy == plain);
  EXPECT_FALSE(copy != plain);
  EXPECT_FALSE(copy == by_ref);
  Target u;
  // The same method bound to a different object compares unequal, so equality covers the context.
  EXPECT_FALSE(Delegate::bind<&Target::plain>(&u) == plain);
  // Equality ignores the parameter type.
  EXPECT_TRUE(Delegate(&t, &typeid(double), plain.get_function()) == plain);
  copy.clear();
  EXPECT_FALSE(copy.is_set());
  EXPECT_EQ(copy.get_context(), nullptr);

  // The second plain is a duplicate, so the four insertions leave 3 elements; this relies on
  // operator< being a strict order.
  std::set<Delegate> ordered{plain, by_ref, Delegate::bind<&Target::plain>(&u), plain};
  EXPECT_EQ(ordered.size(), 3u);
  EXPECT_FALSE(plain < plain);
  // For two distinct delegates, exactly one of the two orderings holds.
  EXPECT_TRUE((plain < by_ref) != (by_ref < plain));
}

}  // namespace
