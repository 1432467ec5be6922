// The parameter ordering: maps read from settings texts (malformed entries
// ignored, the rest completed), the saved key, and completion of bad maps.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "StubDsp.h"
#include "basic/ConfKeyContentMulti.h"
#include "basic/ConfKeyContentString.h"
#include "basic/ConfKeyData.h"
#include "basic/ConfKeyFactory.h"
#include "basic/ConfKeyMulti.h"
#include "mppi/ParamReorder.h"

namespace {

using basic::ConfKeyMulti;
using mppi::ParamReorder;

// The test DSP with parameters of the given names.
class NamedDsp : public stub::StubDsp {
 public:
  // The base class is given the parameter count, and one linear parameter is built per name, in
  // the same order.
  explicit NamedDsp(std::vector<std::string> names) : stub::StubDsp(static_cast<int>(names.size())) {
    for (const std::string& name : names) _param_arr.push_back(std::make_unique<stub::LinearParam>(name));
  }
  // Returns the parameter built for the name at that index.
  mppi::NormalizedParamInterface& use_param(int index) override { return *_param_arr[static_cast<size_t>(index)]; }

 private:
  std::vector<std::unique_ptr<stub::LinearParam>> _param_arr;
};

// Builds a DSP whose parameters are named "A", "B", and so on. It is kept in a static vector, so
// the returned reference stays valid for the whole test run. Each call adds a new DSP.
NamedDsp& dsp_of(int nbr_param) {
  static std::vector<std::unique_ptr<NamedDsp>> dsp_arr;
  std::vector<std::string> names;
  for (int index = 0; index < nbr_param; ++index) names.push_back(std::string(1, char('A' + index)));
  dsp_arr.push_back(std::make_unique<NamedDsp>(names));
  return *dsp_arr.back();
}

// Parses a settings text and expects it to give a section with no parse error. If it does not, an
// empty section named "empty" is returned so the test can carry on.
std::unique_ptr<ConfKeyMulti> read_section(const std::string& text) {
  std::unique_ptr<basic::ConfKeyInterface> key = basic::ConfKeyFactory::use_instance().create_from_string(text);
  EXPECT_EQ(basic::ConfKeyFactory::use_instance().get_last_error(), 0) << text;
  auto* section_ptr = dynamic_cast<ConfKeyMulti*>(key.get());
  EXPECT_NE(section_ptr, nullptr) << text;
  if (!section_ptr) return std::make_unique<ConfKeyMulti>("empty");
  // Ownership moves from key to the new unique_ptr. Without release, both would delete the
  // section.
  key.release();
  return std::unique_ptr<ConfKeyMulti>(section_ptr);
}

// Lists the internal index for each host index, from 0 up.
std::vector<int> to_internal_list(const ParamReorder& order) {
  std::vector<int> list;
  for (int host = 0; host < order.get_nbr_param(); ++host) list.push_back(order.to_internal(host));
  return list;
}

// Both maps are inverse permutations of 0..N-1.
void expect_permutation(const ParamReorder& order) {
  // The ASSERTs stop before to_host is called with an index outside the map.
  const int nbr_param = order.get_nbr_param();
  for (int host = 0; host < nbr_param; ++host) {
    const int internal = order.to_internal(host);
    ASSERT_GE(internal, 0);
    ASSERT_LT(internal, nbr_param);
    EXPECT_EQ(order.to_host(internal), host);
  }
}

TEST(ParamReorder, LoadsAndCompletesMaps) {
  struct Case {
    int nbr_param;
    const char* list_text;  // the value of parameter_reorder_map
    std::vector<int> to_internal;
  };
  // Each entry's position in the list is its host index, and its leading number is the internal
  // index. Malformed, repeated or out-of-range entries leave a gap. The expected lists show how
  // gaps are filled: a gap takes its own index when no entry used it, otherwise an unused index in
  // ascending order. For example, { 3_D 2_C } with four parameters gives host 2 → 0 and host 3 →
  // 1.
  const Case cases[] = {
      {3, "{ }", {0, 1, 2}},
      {2, "{ 1_B 0_A }", {1, 0}},
      {3, "{ 2_A 2_B }", {2, 1, 0}},  // the repeated index is ignored
      {3, "{ 0_A 0_B 2_C }", {0, 1, 2}},
      {3, "{ x_Y \" 1_Z\" -1_W }", {0, 1, 2}},  // no number; a leading space is skipped; out of range
      {3, "{ 2_C 1_B 0_A 1_Z }", {2, 1, 0}},    // a fourth entry is ignored
      {3, "{ 3_D 7_X 1_B }", {0, 2, 1}},        // out of range entries leave gaps for the completion
      {3, "{ { 2_C } 0_A }", {1, 0, 2}},         // a list instead of a text is ignored
      {3, "{ +2_C 99999999999999999999_X }", {2, 1, 0}},
      {4, "{ 3_D 2_C }", {3, 2, 0, 1}},
      {8, "{ 7 6 5 4 3 2 1 0 }", {7, 6, 5, 4, 3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list_text);
    ParamReorder order;
    order.init(dsp_of(c.nbr_param));
    // Wraps the list in a section s under the key parameter_reorder_map.
    auto section = read_section(std::string("s = { parameter_reorder_map = ") + c.list_text + " }");
    // Malformed entries do not make load fail; it still returns 0.
    EXPECT_EQ(order.load(*section), 0);
    EXPECT_EQ(to_internal_list(order), c.to_internal);
    expect_permutation(order);
  }
}

TEST(ParamReorder, KeepsTheOrderWithoutAUsableKey) {
  ParamReorder order;
  order.init(dsp_of(3));
  EXPECT_EQ(to_internal_list(order), (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(order.load(*read_section("s = { parameter_reorder_map = { 2_C 0_A 1_B } }")), 0);
  const std::vector<int> loaded{2, 0, 1};
  ASSERT_EQ(to_internal_list(order), loaded);

  // A section without the key leaves the map loaded before it in place.
  EXPECT_EQ(order.load(*read_section("s = { version = 1.60 }")), 0);
  EXPECT_EQ(to_internal_list(order), loaded);
  EXPECT_EQ(order.load(*read_section("s = { parameter_reorder_map = 0_A }")), 0);  // a text, not a list
  EXPECT_EQ(to_internal_list(order), loaded);
  // A section of that name is no order, and says so.
  auto section = read_section("s = { parameter_reorder_map = { a = 1 } }");
  // The key holding a section instead of data makes load throw std::bad_cast, and the earlier map
  // survives.
  EXPECT_THROW(order.load(*section), std::bad_cast);
  EXPECT_EQ(to_internal_list(order), loaded);
}

TEST(ParamReorder, IndicesOutsideTheMapPassUnchanged) {
  ParamReorder order;
  order.init(dsp_of(3));
  // An empty host-side list is completed from the internal side alone.
  order.set_maps({2, 0, 1}, {});
  for (const int index : {-1, 3, 1000, -1000}) {
    // Indices outside 0..2 map to themselves in both directions. An order that has not been
    // initialised maps every index to itself.
    EXPECT_EQ(order.to_internal(index), index);
    EXPECT_EQ(order.to_host(index), index);
  }
  ParamReorder empty;  // before init
  EXPECT_EQ(empty.to_internal(0), 0);
  EXPECT_EQ(empty.to_host(5), 5);
}

// The texts of the saved "parameter_reorder_map", in host order.
std::vector<std::string> saved_names(ParamReorder& order) {
  // save must write exactly one key: a data key holding a list of texts. Each dynamic_cast to a
  // reference throws std::bad_cast if the saved shape differs.
  ConfKeyMulti section("Velbrin_config_section");
  EXPECT_EQ(order.save(section), 0);
  EXPECT_EQ(section.get_nbr_keys(), 1);
  const auto& key = dynamic_cast<const basic::ConfKeyData&>(section.use_key("parameter_reorder_map"));
  const auto& list = dynamic_cast<const basic::ConfKeyContentMulti&>(key.use_content());
  std::vector<std::string> names;
  for (int pos = 0; pos < list.get_size(); ++pos) {
    names.push_back(dynamic_cast<const basic::ConfKeyContentString&>(list.use_content(pos)).use_string());
  }
  return names;
}

TEST(ParamReorder, SavesNamesInHostOrder) {
  NamedDsp dsp({"Cutoff Freq", "Resonance", "Nbr Bands", "Dist Gain", "Dist Routing", "Band Spacing", "Evolution",
                "Tone"});
  ParamReorder order;
  order.init(dsp);
  // Each saved text is the internal index, an underscore and the parameter name, with the space
  // turned into an underscore.
  EXPECT_EQ(saved_names(order),
            (std::vector<std::string>{"0_Cutoff_Freq", "1_Resonance", "2_Nbr_Bands", "3_Dist_Gain", "4_Dist_Routing",
                                      "5_Band_Spacing", "6_Evolution", "7_Tone"}));

  // Another order goes through the settings text and back.
  order.set_maps({3, 1, 7, 0, 2, 6, 5, 4}, {});
  // Position 0 holds host 0, whose internal index 3 is "Dist Gain", and so on down the list.
  EXPECT_EQ(saved_names(order),
            (std::vector<std::string>{"3_Dist_Gain", "1_Resonance", "7_Tone", "0_Cutoff_Freq", "2_Nbr_Bands",
                                      "6_Evolution", "5_Band_Spacing", "4_Dist_Routing"}));
  // The saved section is written to text, read back and loaded into a second order, which must
  // give the same map.
  ConfKeyMulti saved("Velbrin_config_section");
  ASSERT_EQ(order.save(saved), 0);
  std::string saved_text;
  ASSERT_EQ(saved.write_to_string(saved_text), 0);
  ParamReorder restored;
  restored.init(dsp);
  ASSERT_EQ(restored.load(*read_section(saved_text)), 0);
  EXPECT_EQ(to_internal_list(restored), (std::vector<int>{3, 1, 7, 0, 2, 6, 5, 4}));
}

TEST(ParamReorder, SaveBoundsLongNames) {
  // The 400-character name is cut to "0_" plus 253 letters, 255 characters in all. The short name
  // "B b" is saved in full as "1_B_b".
  NamedDsp dsp({std::string(400, 'n'), "B b"});
  ParamReorder order;
  order.init(dsp);
  // A 256-byte buffer with its terminator.
  EXPECT_EQ(saved_names(order), (std::vector<std::string>{"0_" + std::string(255 - 2, 'n'), "1_B_b"}));
}

TEST(ParamReorder, SetMapsCompletesBadMaps) {
  struct Case {
    const char* name;
    std::vector<int> to_internal;
    std::vector<int> to_host;
    std::vector<int> expected;
  };
  // Where the two sides conflict, the host side's entry wins, and the internal side's entries that
  // do not clash are still used. In the conflict case, host 0 → 1 comes from the host side, and
  // host 1 → 0 comes from the internal side, which maps internal 0 to host 1. Entries past the
  // parameter count are ignored.
  const Case cases[] = {
      {"unset everywhere", {-1, -1, -1, -1}, {-1, -1, -1, -1}, {0, 1, 2, 3}},
      {"empty lists", {}, {}, {0, 1, 2, 3}},
      {"host side only", {3, -1, -1, 0}, {}, {3, 1, 2, 0}},
      {"internal side only", {}, {1, 0, -1, -1}, {1, 0, 2, 3}},
      {"both sides agree", {1, 0, 3, 2}, {1, 0, 3, 2}, {1, 0, 3, 2}},
      {"the host side wins a conflict", {1, -1, -1, -1}, {1, 2, -1, -1}, {1, 0, 2, 3}},
      {"repeats and out of range", {2, 2, 9, -7}, {5, 5, 5, 5}, {2, 1, 0, 3}},
      {"longer lists", {1, 0, 3, 2, 0, 0}, {1, 0, 3, 2, 9}, {1, 0, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParamReorder order;
    order.init(dsp_of(4));
    order.set_maps(c.to_internal, c.to_host);
    EXPECT_EQ(to_internal_list(order), c.expected);
    expect_permutation(order);
  }

  // Whatever the lists hold, the result is a permutation.
  std::mt19937 rng(7);
  // The fixed seed 7 makes any failing round repeat. The lists are 0 to n+2 long, with values from
  // -3 to n+2, so they can be short, long, repeated or out of range.
  for (int round = 0; round < 2000; ++round) {
    const int nbr_param = 1 + static_cast<int>(rng() % 9);
    std::uniform_int_distribution<int> entry(-3, nbr_param + 2);
    std::vector<int> to_internal(rng() % (nbr_param + 3));
    std::vector<int> to_host(rng() % (nbr_param + 3));
    for (int& val : to_internal) val = entry(rng);
    for (int& val : to_host) val = entry(rng);
    ParamReorder order;
    order.init(dsp_of(nbr_param));
    order.set_maps(to_internal, to_host);
    expect_permutation(order);
    // Stops at the first fatal failure instead of repeating it over 2000 rounds.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
