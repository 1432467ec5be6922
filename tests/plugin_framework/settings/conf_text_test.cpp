// The settings text: the writer's exact format, the reader's error codes, the
// round trip, and mutated texts thrown at the reader.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "basic/ConfKeyContentMulti.h"
#include "basic/ConfKeyContentString.h"
#include "basic/ConfKeyData.h"
#include "basic/ConfKeyFactory.h"
#include "basic/ConfKeyMulti.h"

namespace {

using basic::ConfKeyContentMulti;
using basic::ConfKeyContentString;
using basic::ConfKeyData;
using basic::ConfKeyFactory;
using basic::ConfKeyInterface;
using basic::ConfKeyMulti;

ConfKeyContentMulti list_of(std::initializer_list<const char*> texts) {
  ConfKeyContentMulti list;
  for (const char* text : texts) list.push_back(ConfKeyContentString(text));
  return list;
}

std::string written(const basic::ConfKeyStreamInterface& node) {
  std::string text;
  EXPECT_EQ(node.write_to_string(text), 0);
  return text;
}

struct Read {
  std::unique_ptr<ConfKeyInterface> key;
  int error;
};

Read read(const std::string& text) {
  Read r;
  r.key = ConfKeyFactory::use_instance().create_from_string(text);
  r.error = ConfKeyFactory::use_instance().get_last_error();
  return r;
}

// The section form puts the name and " =" on one line and the opening brace on the next. Entries
// are indented three spaces per level, lines are joined by "\n", and there is no line break after
// the last closing brace.
TEST(ConfText, WriterFormat) {
  ConfKeyMulti section("Velbrin_config_section");
  section.set_key(ConfKeyData("version", "1.60"));
  section.set_key(ConfKeyData("parameter_reorder_map",
                              list_of({"0_Cutoff_Freq", "1_Resonance", "2_Nbr_Bands", "3_Dist_Gain", "4_Dist_Routing",
                                       "5_Band_Spacing", "6_Evolution", "7_Tone"})));
  // Here the eight-element list is written one element per line, while the seven-element list on
  // the next assertion stays on one line between "{ " and " }". The writer therefore switches to
  // the multi-line form somewhere between seven and eight elements.
  EXPECT_EQ(written(section),
            "Velbrin_config_section =\n"
            "{\n"
            "   version = 1.60\n"
            "   parameter_reorder_map = {\n"
            "      0_Cutoff_Freq\n"
            "      1_Resonance\n"
            "      2_Nbr_Bands\n"
            "      3_Dist_Gain\n"
            "      4_Dist_Routing\n"
            "      5_Band_Spacing\n"
            "      6_Evolution\n"
            "      7_Tone\n"
            "   }\n"
            "}");

  EXPECT_EQ(written(list_of({"e1", "e2", "e3", "e4", "e5", "e6", "e7"})), "{ e1 e2 e3 e4 e5 e6 e7 }");
  EXPECT_EQ(written(ConfKeyContentMulti()), "{ }");
  // Space, comma, tab and newline each make the writer quote a text, with the character kept raw
  // inside the quotes. A bare '=' does not, and an empty text writes nothing at all, not even
  // quotes.
  EXPECT_EQ(written(ConfKeyContentString("a b")), "\"a b\"");
  EXPECT_EQ(written(ConfKeyContentString("a,b")), "\"a,b\"");
  EXPECT_EQ(written(ConfKeyContentString("a\tb")), "\"a\tb\"");
  EXPECT_EQ(written(ConfKeyContentString("a\nb")), "\"a\nb\"");
  EXPECT_EQ(written(ConfKeyContentString("a=b")), "a=b");
  EXPECT_EQ(written(ConfKeyContentString("")), "");
  // A name is quoted by the same rule as a value.
  EXPECT_EQ(written(ConfKeyData("my name", "v")), "\"my name\" = v");

  // A data key's comment follows its value after a tab and "//". A section's comment goes on its
  // own line above the section's name, at that section's indent, as the expected text for outer
  // shows.
  ConfKeyData commented("id_3", "nrpn_3");
  commented.set_comment("Dist Gain");
  EXPECT_EQ(written(commented), "id_3 = nrpn_3\t// Dist Gain");
  ConfKeyMulti midi("midi");
  midi.set_comment("note");
  midi.set_key(commented);
  // A list nested inside a short list stays inline, so "nested" is written on one line as { a { b
  // c } }.
  ConfKeyContentMulti nested = list_of({"a"});
  nested.push_back(list_of({"b", "c"}));
  midi.set_key(ConfKeyData("nested", nested));
  ConfKeyMulti outer("outer");
  outer.set_key(midi);
  // An empty section is still written with its own brace pair on two lines.
  outer.set_key(ConfKeyMulti("empty"));
  EXPECT_EQ(written(outer),
            "outer =\n"
            "{\n"
            "   // note\n"
            "   midi =\n"
            "   {\n"
            "      id_3 = nrpn_3\t// Dist Gain\n"
            "      nested = { a { b c } }\n"
            "   }\n"
            "   empty =\n"
            "   {\n"
            "   }\n"
            "}");

  // Eight elements inside a list written on several lines go one level deeper still.
  ConfKeyContentMulti deep = list_of({"x"});
  // The expected text puts the inner list's elements at three spaces and its closing brace at
  // column zero. The outer list's opening "{ x {" and closing " }" stay inline around it.
  deep.push_back(list_of({"1", "2", "3", "4", "5", "6", "7", "8"}));
  EXPECT_EQ(written(ConfKeyData("d", deep)), "d = { x {\n   1\n   2\n   3\n   4\n   5\n   6\n   7\n   8\n} }");
}

// A key without a name makes the whole write throw instead of returning an error code. The message
// is compared character for character, so any change to its wording breaks this assertion.
TEST(ConfText, AnonymousKeysCannotBeWritten) {
  ConfKeyMulti section("s");
  // add_key appends even an unnamed, default-built data key; RoundTrip shows it also keeps two
  // keys with the same name.
  section.add_key(ConfKeyData());
  std::string text;
  try {
    section.write_to_string(text);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "basic::ConfKeyInterface::do_write_to_string() : Key can't be anonymous.");
  }
  // A default-built section has no name either, so writing it throws as well.
  EXPECT_THROW(ConfKeyMulti().write_to_string(text), std::runtime_error);
}

TEST(ConfText, ReaderShapes) {
  // An unquoted "//" starts a comment that runs to the line end. The reader drops it, so the value
  // is "b" and the key's comment stays empty.
  Read r = read("a = b // c\n");
  ASSERT_EQ(r.error, 0);
  auto* data = dynamic_cast<ConfKeyData*>(r.key.get());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->use_name(), "a");
  EXPECT_EQ(static_cast<const ConfKeyContentString&>(data->use_content()).use_string(), "b");
  EXPECT_EQ(data->use_comment(), "");

  // Inside quotes "//" is plain text and ends up in the value.
  r = read("a = \"b // c\"");
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(static_cast<const ConfKeyContentString&>(static_cast<ConfKeyData&>(*r.key).use_content()).use_string(),
            "b // c");

  // Braces holding name = value pairs read back as a section.
  r = read("a = { b = c d = e }");
  ASSERT_EQ(r.error, 0);
  auto* multi = dynamic_cast<ConfKeyMulti*>(r.key.get());
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->get_nbr_keys(), 2);
  EXPECT_EQ(multi->get_data_string("d"), "e");

  // Braces holding bare words read back as a list inside a data key, element 1 being the second
  // word.
  r = read("a = { b c }");
  ASSERT_EQ(r.error, 0);
  const auto& list = static_cast<const ConfKeyContentMulti&>(static_cast<ConfKeyData&>(*r.key).use_content());
  ASSERT_EQ(list.get_size(), 2);
  EXPECT_EQ(static_cast<const ConfKeyContentString&>(list.use_content(1)).use_string(), "c");

  // Empty braces give a data key with an empty list, not an empty section.
  r = read("a = { }");
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(static_cast<const ConfKeyContentMulti&>(static_cast<ConfKeyData&>(*r.key).use_content()).get_size(), 0);

  // Duplicates stay, in file order; quoted operators act as operators.
  r = read("s = { k = 1 k = 2 q \"=\" \"3 4\" }");
  // Three keys come back: k, k and q. get_data_string returns the first "k", and the quoted "="
  // makes "3 4" the value of q.
  ASSERT_EQ(r.error, 0);
  multi = static_cast<ConfKeyMulti*>(r.key.get());
  EXPECT_EQ(multi->get_nbr_keys(), 3);
  EXPECT_EQ(multi->get_data_string("k"), "1");
  EXPECT_EQ(multi->get_data_string("q"), "3 4");

  // An empty text value swallows the next token when read back.
  r = read("s = { x = y = z }");
  // Only a nonzero code is checked here, not which one.
  EXPECT_NE(r.error, 0);

  // File line ends: CR LF and LF alike, with or without a last line break.
  const Read lf = read("s =\n{\n   v = 1\n}");
  const Read crlf = read("s =\r\n{\r\n   v = 1\r\n}\r\n\r\n");
  ASSERT_EQ(lf.error, 0);
  ASSERT_EQ(crlf.error, 0);
  // The two texts are compared by writing both back out. Equal output means the CR characters and
  // the trailing blank lines left no trace in what was read.
  EXPECT_EQ(written(*lf.key), written(*crlf.key));

  // Names with a separator throw out of the reader.
  EXPECT_THROW(read("a/b = c"), std::runtime_error);
  EXPECT_THROW(read("s = { x\\y = 1 }"), std::runtime_error);
}

// Each case pairs a text with the code the factory must record and with whether a key still comes
// back despite the error.
TEST(ConfText, EveryReaderError) {
  struct Case {
    const char* text;
    int error;
    bool key;
  };
  // An empty text and a comment-only text both read as no key with no error.
  const Case cases[] = {
      {"", 0, false},
      {"// only a comment\n\n", 0, false},
      {"a = b c = d", -1015, true},
      {"= = x", -1015, false},
      {"just words", -1015, false},
      {"a = { b \"{\" }", -1017, true},
      {"a = \"{\"", -1018, true},
      {"x = { a = }", -1019, true},
      {"x = { a = b c }", -1019, true},
      {"x = { a = b c d e }", -1019, true},
      {"a = { b = c", -1020, false},
      {"a = \"b", -1020, false},
      {"} a = {", -1020, false},
  };
  for (const Case& c : cases) {
    const Read r = read(c.text);
    // The text is streamed after each check so a failure names its case.
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_EQ(r.key != nullptr, c.key) << c.text;
  }
  // The reader keeps what it read before the failing point.
  const Read partial = read("x = { a = 1 b = { c d } e = }");
  EXPECT_EQ(partial.error, -1019);
  ASSERT_NE(partial.key, nullptr);
  EXPECT_EQ(static_cast<ConfKeyMulti&>(*partial.key).get_nbr_keys(), 2);

  // Too deep a nesting is refused, whether the braces are quoted or not.
  const std::string deep = "a = " + std::string(100000, '{') + std::string(100000, '}');
  EXPECT_EQ(read(deep).error, ConfKeyFactory::kErrTooDeep);
  std::string quoted = "a = ";
  for (int i = 0; i < 100000; ++i) quoted += "\"{\"";
  EXPECT_NE(read(quoted).error, 0);
  // Sections nested through "k = {" count toward the same limit as bare list braces.
  std::string sections = "a = ";
  for (int i = 0; i < 100000; ++i) sections += "{ k = ";
  sections += "{ }" + std::string(100000, '}');
  EXPECT_EQ(read(sections).error, ConfKeyFactory::kErrTooDeep);
  // The loop adds kMaxNesting - 1 opening braces, so a limit of 3 would give "a = { { x}}". This
  // pins the accepted side of the limit.
  std::string fits = "a = ";
  for (int i = 1; i < ConfKeyFactory::kMaxNesting; ++i) fits += "{ ";
  fits += "x" + std::string(ConfKeyFactory::kMaxNesting - 1, '}');
  EXPECT_EQ(read(fits).error, 0);
}

// The token vector starts non-empty and only the return code is compared, so these cases say
// nothing about what the tokenizer leaves in it.
TEST(ConfText, TokenizerErrors) {
  struct Case {
    const char* text;
    int error;
  };
  // The codes tell an unclosed quote, a closing brace with none open, and an open brace never
  // closed apart. Some cases fix which code wins when a quote and a brace are both unbalanced. A
  // quoted "}", a "}" inside a comment and a quoted "//" cause no error.
  const Case cases[] = {
      {"a = \"b", -1021},           {"} a = {", -1022},          {"a = { b", -1023},
      {"a = \"b\n} {", -1021},      {"a = {\n\"x\n", -1023},      {"} \"x", -1021},
      {"a = { \"}\" b }", 0},       {"a = { // }\n}", 0},         {"x \"//\" y", 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> tokens{"old"};
    EXPECT_EQ(ConfKeyFactory::tokenize(tokens, c.text), c.error) << c.text;
  }
  std::vector<std::string> tokens;
  // '=', '{' and '}' split tokens without spaces around them, and the quotes are removed with "d
  // e" kept as one token. CR, LF, space, \b and \v all separate tokens, and "// x" is dropped up
  // to the line end.
  ASSERT_EQ(ConfKeyFactory::tokenize(tokens, "a=b{c}\"d e\"f\r\n  // x\ng\b\vh"), 0);
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "=", "b", "{", "c", "}", "d e", "f", "g", "h"}));
}

TEST(ConfText, RoundTrip) {
  ConfKeyMulti section("Velbrin_config_section");
  section.set_key(ConfKeyData("version", "1.60"));
  // A slash path puts the value in nested sections, created as needed. The value is fetched again
  // with the same path after the round trip.
  section.set_data_string("midi/control_map/id_0", "nrpn_0");
  section.set_data_string("midi/port_in/name", "Loop Port, 1");
  section.set_data_string("midi/port_out/name", "none");
  // Nine elements plus a nested list make the writer use its multi-line form, and the texts with a
  // space, a tab and a comma need quotes.
  ConfKeyContentMulti list = list_of({"a", "b c", "d\te", "f,g", "1", "2", "3", "4", "5"});
  list.push_back(list_of({"x", "y"}));
  section.set_key(ConfKeyData("list", list));
  section.add_key(ConfKeyData("dup", "1"));
  section.add_key(ConfKeyData("dup", "2"));
  ConfKeyData commented("c", "v");
  commented.set_comment("dropped");
  section.add_key(commented);

  // The comment is written, as the find shows, but the reader does not keep it. It is therefore
  // cleared in the original, and set_key replaces the key of the same name, before the two are
  // compared.
  const std::string text = written(section);
  Read r = read(text);
  ASSERT_EQ(r.error, 0);
  EXPECT_NE(text.find("\t// dropped"), std::string::npos);
  commented.set_comment("");
  section.set_key(commented);
  EXPECT_EQ(written(*r.key), written(section)) << "names, nesting, order and texts come back; comments do not";
  auto& back = static_cast<ConfKeyMulti&>(*r.key);
  EXPECT_EQ(back.get_data_string("midi/port_in/name"), "Loop Port, 1");
  // find_index takes the index to search from, so the second "dup" must sit right after the first:
  // both duplicates came back, adjacent and in their original order.
  EXPECT_EQ(back.find_index("dup", 0) + 1, back.find_index("dup", back.find_index("dup", 0) + 1));
}

// Mutations of real settings texts: nothing crashes, nothing recurses without
// bound, nothing leaks (under the sanitizer build), and what reads cleanly
// writes back.
TEST(ConfText, MutatedTexts) {
  const std::vector<std::string> seeds = {
      "Velbrin_config_section =\r\n{\r\n   version = 1.60\r\n   midi =\r\n   {\r\n      control_map =\r\n      {\r\n"
      "         id_0 = nrpn_0\t// Cutoff Freq\r\n         id_1 = cc_7\r\n      }\r\n      port_in =\r\n      {\r\n"
      "         name = \"Loop Port\"\r\n      }\r\n   }\r\n   parameter_reorder_map = {\r\n      0_Cutoff_Freq\r\n"
      "      1_Resonance\r\n      2_Nbr_Bands\r\n      3_Dist_Gain\r\n      4_Dist_Routing\r\n      5_Band_Spacing\r\n"
      "      6_Evolution\r\n      7_Tone\r\n   }\r\n}",
      "a = { b { c { d } } \"e f\" } // x",
      "s = { k = { } l = { m = \"=\" } }",
  };
  // The characters the format treats specially, a few letters and two control characters that the
  // tokenizer treats as separators.
  const std::string alphabet = "{}=\"/ \n\r\t,\\abc\b\v";
  // The fixed seed makes every run apply the same mutations, so a failing text can be reproduced.
  std::mt19937 random(20240611);
  int clean = 0;
  for (int round = 0; round < 100000; ++round) {
    std::string text = seeds[random() % seeds.size()];
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t pos = random() % text.size();
      // The six edits are: replace a character, insert one, delete up to 16, copy up to 64
      // characters in place, write any byte value, or insert a run of 1 to 200 identical braces to
      // reach deep nesting. substr clips the copy at the end of the text.
      switch (random() % 6) {
        case 0: text[pos] = alphabet[random() % alphabet.size()]; break;
        case 1: text.insert(pos, 1, alphabet[random() % alphabet.size()]); break;
        case 2: text.erase(pos, 1 + random() % 16); break;
        case 3: text.insert(pos, text.substr(pos, 1 + random() % 64)); break;
        case 4: text[pos] = static_cast<char>(random()); break;
        default: text.insert(pos, std::string(1 + random() % 200, random() % 2 ? '{' : '}')); break;
      }
    }
    try {
      Read r = read(text);
      // Only a read with a key and no error is written back. The write's return code is ignored:
      // the write must not crash, and may throw, which the handler below takes.
      if (r.key && r.error == 0) {
        ++clean;
        std::string out;
        r.key->write_to_string(out);
      }
    } catch (const std::runtime_error&) {
      // a name with '/' or '\', or an anonymous key met by the writer
    }
  }
  // At least one mutated text must read cleanly, so the write-back path is exercised.
  EXPECT_GT(clean, 0);
}

}  // namespace
