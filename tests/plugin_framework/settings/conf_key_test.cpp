// The in-memory tree of the settings text: names, paths, lookups, insertion
// by copy.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "basic/ConfKeyContentMulti.h"
#include "basic/ConfKeyContentString.h"
#include "basic/ConfKeyData.h"
#include "basic/ConfKeyMulti.h"

namespace {

using basic::ConfKeyContentMulti;
using basic::ConfKeyContentString;
using basic::ConfKeyData;
using basic::ConfKeyInterface;
using basic::ConfKeyMulti;

// Lists the children in order, each marked (m) for a section and (d) otherwise, so a test can
// check both order and kind.
std::string names_of(const ConfKeyMulti& key) {
  std::string names;
  for (int i = 0; i < key.get_nbr_keys(); ++i) {
    const bool multi = dynamic_cast<const ConfKeyMulti*>(&key.use_key_at(i)) != nullptr;
    names += key.use_key_at(i).use_name() + (multi ? "(m) " : "(d) ");
  }
  return names;
}

TEST(ConfKey, SplitKeyPath) {
  struct Case {
    const char* path;
    const char* first;
    const char* rest;
  };
  // Either separator splits the path, but only the first one does. The rest is kept as written, so
  // "a//b" leaves "/b", and a trailing separator leaves an empty rest.
  const Case cases[] = {
      {"a/b\\c", "a", "b\\c"}, {"a\\b/c", "a", "b/c"}, {"abc", "abc", ""}, {"a/", "a", ""}, {"a//b", "a", "/b"},
  };
  for (const Case& c : cases) {
    // first and rest start as "x" and "y" to show that both are overwritten.
    std::string first = "x", rest = "y";
    ConfKeyMulti::split_key_path_first(first, rest, c.path);
    EXPECT_EQ(first, c.first) << c.path;
    EXPECT_EQ(rest, c.rest) << c.path;
  }
  // An empty path or a leading separator throws with this exact message.
  for (const char* bad : {"", "/a", "\\a"}) {
    std::string first, rest;
    try {
      ConfKeyMulti::split_key_path_first(first, rest, bad);
      ADD_FAILURE() << "no exception for «" << bad << "»";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "basic::ConfKeyMulti::split_key_path_first() : Invalid key path.");
    }
  }
}

TEST(ConfKey, Names) {
  try {
    ConfKeyData bad("x/y");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "basic::ConfKeyInterface::check_name_throw() : Invalid name.");
  }
  EXPECT_THROW(ConfKeyMulti("x\\y"), std::runtime_error);
  // Only the two separators are refused in a name. Spaces, '=' and braces pass, and so does the
  // empty name.
  EXPECT_NO_THROW(ConfKeyData("x y"));
  EXPECT_NO_THROW(ConfKeyData("= {}"));
  EXPECT_TRUE(ConfKeyInterface::check_name(""));

  ConfKeyData key("a");
  EXPECT_THROW(key.set_name("b/c"), std::runtime_error);
  // set_name stores the new name before its check throws.
  EXPECT_EQ(key.use_name(), "b/c") << "the name stays stored when the check throws";

  EXPECT_EQ(ConfKeyInterface::make_valid_name("Cutoff Freq"), "Cutoff_Freq");
  EXPECT_EQ(ConfKeyInterface::make_valid_name("a-b.c"), "a_b_c");
  EXPECT_EQ(ConfKeyInterface::make_valid_name("My Synth-2"), "My_Synth_2");
  // Each byte outside the accepted set becomes one underscore.
  EXPECT_EQ(ConfKeyInterface::make_valid_name("\xE9t\xE9"), "_t_");

  key.set_comment("one\ntwo");
  EXPECT_EQ(key.use_comment(), "one two");
}

TEST(ConfKey, LookupTakesTheFirstMatchWithoutBacktracking) {
  ConfKeyMulti root("root");
  // Root holds a data key "a" followed by a section "a".
  root.add_key(ConfKeyData("a", "data"));
  ConfKeyMulti later("a");
  later.add_key(ConfKeyData("b", "deep"));
  root.add_key(later);

  // Lookup stops at the first "a", which is a data key, and does not go on to the section that
  // holds b.
  EXPECT_EQ(root.find_key("a/b"), nullptr);
  EXPECT_FALSE(root.has_key("a/b"));
  EXPECT_TRUE(root.has_key("a"));
  EXPECT_EQ(root.find_index("a", 0), 0);
  // The second argument is the child index where the search starts.
  EXPECT_EQ(root.find_index("a", 1), 1);
  EXPECT_EQ(root.find_index("a", 2), -1);
  // find_multi_index skips data keys, and find_data_index skips sections.
  EXPECT_EQ(root.find_multi_index("a", 0), 1);
  EXPECT_EQ(root.find_data_index("a", 0), 0);
  EXPECT_EQ(root.find_data_index("a", 1), -1);
  EXPECT_EQ(root.find_index_throw("a"), 0);
  try {
    root.find_index_throw("zz");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "basic::ConfKeyMulti::find_index_throw() : Key not found.");
  }
  try {
    root.use_key("a/b");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "basic::ConfKeyMulti::use_key() : Key doesn't exist.");
  }
  EXPECT_EQ(root.get_data_string("a"), "data");
  EXPECT_EQ(root.get_data_string("a/"), "data") << "a trailing separator is ignored";
  EXPECT_EQ(root.find_key("a//b"), nullptr) << "the data key ends the search before the empty name";
  ConfKeyMulti sections("s");
  sections.set_data_string("a/b", "x");
  // Here "a" is a section, so the search reaches the empty name between the separators and throws.
  EXPECT_THROW(sections.find_key("a//b"), std::runtime_error);
  // "a" names two children, so it is ambiguous. A path that matches nothing, or a search on an
  // empty key, counts as unambiguous.
  EXPECT_FALSE(root.is_path_unambiguous("a"));
  EXPECT_TRUE(root.is_path_unambiguous("zz/y"));
  EXPECT_TRUE(ConfKeyMulti("e").is_path_unambiguous("x"));
}

TEST(ConfKey, SetKeyReplacesInPlace) {
  ConfKeyMulti root("root");
  root.add_key(ConfKeyData("j"));
  root.add_key(ConfKeyMulti("k"));
  root.add_key(ConfKeyData("k", "second"));
  // set_key replaces the first child with that name, here the section k at index 1, in place. A
  // section is replaced by data.
  root.set_key(ConfKeyData("k", "new"));
  EXPECT_EQ(names_of(root), "j(d) k(d) k(d) ");
  EXPECT_EQ(root.get_data_string("k"), "new");
  // With no child of that name, set_key appends.
  root.set_key(ConfKeyData("n", "appended"));
  EXPECT_EQ(names_of(root), "j(d) k(d) k(d) n(d) ");
  root.set_key_at(0, ConfKeyMulti("m"));
  root.erase_key(1);
  // erase_key(1) removes the first k, not the one set at index 0.
  EXPECT_EQ(names_of(root), "m(m) k(d) n(d) ");
  root.clear();
  EXPECT_EQ(root.get_nbr_keys(), 0);
}

TEST(ConfKey, SetDataStringCreatesAndReplacesLevels) {
  ConfKeyMulti root("root");
  root.add_key(ConfKeyData("a", "old"));
  // A data key in the middle of a path is replaced by a section, so root still has one child.
  root.set_data_string("a/b", "v");
  ASSERT_EQ(root.get_nbr_keys(), 1);
  const auto* a = dynamic_cast<const ConfKeyMulti*>(&root.use_key("a"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(names_of(*a), "b(d) ");
  EXPECT_EQ(root.get_data_string("a/b"), "v");

  // A backslash path reaches the same key as a slash path.
  root.set_data_string("midi\\port_in/name", "none");
  EXPECT_EQ(root.get_data_string("midi/port_in/name"), "none");
  root.set_data_string("midi/port_in/name", "Loop");
  EXPECT_EQ(root.get_data_string("midi/port_in/name"), "Loop");
  EXPECT_EQ(root.get_data_string("midi/port_in"), "") << "a multi key has no text";

  ConfKeyContentMulti list;
  list.push_back(ConfKeyContentString("x"));
  root.set_key(ConfKeyData("list", list));
  EXPECT_EQ(root.get_data_string("list"), "") << "a list value has no text";
  EXPECT_EQ(root.get_data_string("missing"), "");
}

TEST(ConfKey, CopiesAreDeep) {
  ConfKeyMulti original("o");
  original.set_data_string("a/b", "1");
  ConfKeyContentMulti list;
  list.push_back(ConfKeyContentString("e"));
  ConfKeyContentMulti nested;
  nested.push_back(ConfKeyContentString("n"));
  list.push_back(nested);
  original.set_key(ConfKeyData("l", list));

  // Changes to the copy's text and to its list must leave the original as it was.
  ConfKeyMulti copy(original);
  copy.set_data_string("a/b", "2");
  static_cast<ConfKeyContentMulti&>(static_cast<ConfKeyData&>(copy.use_key("l")).use_content()).clear();
  EXPECT_EQ(original.get_data_string("a/b"), "1");
  const auto& kept = static_cast<const ConfKeyContentMulti&>(static_cast<const ConfKeyData&>(original.use_key("l")).use_content());
  EXPECT_EQ(kept.get_size(), 2);

  ConfKeyMulti other("other");
  // assign_keys copies the children only, and the target keeps its own name.
  other.assign_keys(original);
  EXPECT_EQ(other.use_name(), "other");
  EXPECT_EQ(other.get_data_string("a/b"), "1");
  // Assigning a key's children to itself keeps both children.
  other.assign_keys(other);
  EXPECT_EQ(other.get_nbr_keys(), 2);

  // A key inserted into itself (a copy of one of its own children).
  ConfKeyMulti self("s");
  self.set_data_string("c/d", "x");
  // set_key is given a reference to the very child it replaces, and c/d must still read back
  // afterwards.
  self.set_key(self.use_key("c"));
  EXPECT_EQ(self.get_data_string("c/d"), "x");

  ConfKeyContentMulti assigned;
  // List assignment copies the entries, so changing list later does not reach assigned.
  assigned = list;
  list.set_content(0, ConfKeyContentString("changed"));
  EXPECT_EQ(static_cast<const ConfKeyContentString&>(assigned.use_content(0)).use_string(), "e");
  assigned.erase(0);
  EXPECT_EQ(assigned.get_size(), 1);

  ConfKeyData data("d", "t");
  // set_content copies the list, so clearing list afterwards leaves the copied data with both
  // entries.
  data.set_content(list);
  ConfKeyData data_copy(data);
  list.clear();
  EXPECT_EQ(static_cast<const ConfKeyContentMulti&>(data_copy.use_content()).get_size(), 2);
}

}  // namespace
