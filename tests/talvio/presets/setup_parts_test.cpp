// The setup menu's parts by direct calls: the menu tree over the states a
// host can give it (no MIDI manager, no ports, hidden parameters, no web
// section), the program menu that this editor does not show, the web-page
// addresses, the revision keyword and the URL opener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebSiteJump.h"
#include "dsp/TalvioDsp.h"
#include "editor_fixture.h"
#include "mppi/GuiInterface.h"
#include "mppi/HostGuiInterface.h"
#include "mppi/MidiDevSelectorInterface.h"
#include "mppi/MidiMgr.h"
#include "mppi/PresetManager.h"
#include "mppi/SetupMgr.h"
#include "mppi/WebSiteJumpInterface.h"
#include "nuv/svnrev/SvnRev.h"
#include "pengui/MenuDelimiter.h"
#include "pengui/MenuItem.h"
#include "pengui/MenuList.h"
#include "pengui/MenuWin32.h"
#include "pengui/PushButton.h"
#include "pengui/TextBox.h"
#include "preset_test_util.h"
#include "sys/PersistentKeyList.h"
#include "sys/fnc_shell.h"
#include "win32_testing_desktop.h"

namespace {

// A DSP whose "hide_parameters" answer the test chooses.
class HideDsp : public TalvioDsp {
 public:
  explicit HideDsp(double hide) : _hide(hide) {}
  // Only the "hide_parameters" key gets the test's value; every other key is answered by
  // TalvioDsp, so the rest of what the setup menu reads from the DSP is unchanged.
  double get_info_num(const char* key_ptr) const override {
    return std::string(key_ptr) == "hide_parameters" ? _hide : TalvioDsp::get_info_num(key_ptr);
  }

 private:
  double _hide;
};

// Port lists the test chooses; nothing opens.
class FakePorts : public mppi::MidiDevSelectorInterface {
 public:
  // The constructor adds nbr_in input ports named "In 0", "In 1" and so on, and no output ports.
  // The Output device submenu therefore shows only "None" in each case where the host hands out
  // the manager.
  explicit FakePorts(int nbr_in) {
    for (int i = 0; i < nbr_in; ++i) add_in_port(Port{"In " + std::to_string(i)});
  }
  // The lifecycle, notify and list calls all return 0 and touch nothing, so the port lists stay
  // exactly as the constructor built them.
  int start() override { return 0; }
  int stop() override { return 0; }
  int notify_in_port() override { return 0; }
  int notify_out_port() override { return 0; }
  int list_in_ports() override { return 0; }
  int list_out_ports() override { return 0; }
  // Opening any input port returns -1 and sets the device pointer to null, so no device is
  // attached during these tests.
  int open_in_port(int, mppi::MidiInInterface*& dev_ptr) override {
    dev_ptr = nullptr;
    return -1;
  }
  int open_out_port(int, mppi::MidiOutInterface*& dev_ptr) override {
    dev_ptr = nullptr;
    return -1;
  }
};

// The host stub answers every query with a fixed value. use_midi_mgr returns the pointer given at
// construction, which may be null; the tree test passes null to model a host that has no MIDI
// manager.
class FakeHost : public mppi::HostGuiInterface {
 public:
  explicit FakeHost(mppi::MidiMgr* midi_ptr) : _midi_ptr(midi_ptr) {}
  void init() override {}
  double get_info_num(const char*) override { return 0.0; }
  std::string get_about_text(const char*) override { return "notice"; }
  bool can_change_param(int, int) override { return true; }
  bool lock_param(int, int) override { return true; }
  void unlock_param(int, int) override {}
  bool set_param_and_notify(int, float, int) override { return true; }
  void apply_program(const mppi::ProgramSlot&, int) override {}
  void store_current(mppi::ProgramSlot&) override {}
  void load_into_dsp(const mppi::ProgramSlot&) override {}
  void write_bank(mppi::BankManager&) override {}
  int resize(int, int) override { return 0; }
  std::string get_plugin_path() override { return std::string(); }
  // When this is null, the expected tree grays Auto-bind, Un-bind and the nrpn entry, and leaves
  // both device submenus empty.
  mppi::MidiMgr* use_midi_mgr() override { return _midi_ptr; }

 private:
  mppi::MidiMgr* _midi_ptr;
};

// The GUI stub only carries the host and DSP pointers, which the setup manager reaches through
// get_host and get_dsp. Window, size and parameter calls do nothing: use_window gives null and
// both sizes are 0 by 0.
class FakeGui : public mppi::GuiInterface {
 public:
  FakeGui(mppi::HostGuiInterface* host_ptr, mppi::DspInterface* dsp_ptr) : _host_ptr(host_ptr), _dsp_ptr(dsp_ptr) {}
  void init() override {}
  void set_default_state() override {}
  void deinit() override {}
  mppi::HostGuiInterface* get_host() const override { return _host_ptr; }
  void set_host(mppi::HostGuiInterface* host_ptr) override { _host_ptr = host_ptr; }
  mppi::DspInterface* get_dsp() const override { return _dsp_ptr; }
  void set_dsp(mppi::DspInterface* dsp_ptr) override { _dsp_ptr = dsp_ptr; }
  void set_window(pengui::WindowInterface*) override {}
  pengui::WindowInterface* use_window() override { return nullptr; }
  void get_size(int& w, int& h) override { w = h = 0; }
  void get_max_size(int& w, int& h) override { w = h = 0; }
  int open(void*) override { return 0; }
  void close() override {}
  void set_param_val(int, float, int) override {}
  void reserved_hook_1() override {}
  void on_bank_update(mppi::BankManager&) override {}
  void reserved_hook_2() override {}
  void set_param_state(int, int) override {}

 private:
  mppi::HostGuiInterface* _host_ptr;
  mppi::DspInterface* _dsp_ptr;
};

// The visible nodes of a list as the popup shows them: "-" for a title or
// separator, an item's caption with "(g)" when grayed, a submenu as
// "caption{a,b}".
std::string describe(const pengui::MenuList& list) {
  // The separator "|" is added only before the second and later visible nodes, so a list with no
  // visible children describes as "", as in "Input device{}".
  std::string out;
  for (int i = 0; i < list.get_nbr_children(); ++i) {
    const pengui::MenuNodeInterface* node_ptr = list.get_child(i);
    // Skipping hidden nodes is what keeps the Audio Unit and RTAS sections out of the expected
    // strings until they are made visible.
    if (!node_ptr->is_visible()) continue;
    if (!out.empty()) out += "|";
    // A submenu recurses and nests its children in braces, for example "Input device{None(v)|In
    // 0|In 1}".
    if (auto* sub_ptr = dynamic_cast<const pengui::MenuList*>(node_ptr)) {
      out += sub_ptr->use_caption() + "{" + describe(*sub_ptr) + "}";
    } else if (auto* item_ptr = dynamic_cast<const pengui::MenuItem*>(node_ptr)) {
      out += item_ptr->use_caption();
      // The grayed mark is added before the checked mark, so an item that is both reads
      // "caption(g)(v)".
      if (item_ptr->is_grayed()) out += "(g)";
      if (item_ptr->is_checked()) out += "(v)";
    } else {
      // Any other node, such as a MenuDelimiter title, is written as "-" plus its caption, for
      // example "-Settings".
      out += "-" + node_ptr->use_caption();
    }
  }
  return out;
}

// Captions longer than a popup's entry holds are cut after 126 characters
// (a title after 122, within its 128-byte line), where a character takes
// one to four bytes: the cut falls between characters, and never between
// the two ampersands that show one.
TEST(MenuCaptions, CutByCharacters) {
  // times repeats text count times. It builds captions over the limit from characters of one byte
  // ("a"), three bytes (cjk) or four bytes (emoji) in UTF-8.
  const auto times = [](const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
  };
  const std::string cjk = "\u97f3", emoji = "\U0001F3B9";
  // The cut counts characters after a lone "&" is doubled. a×124+"&b" becomes a×124+"&&b", 127
  // characters, and the cut at 126 keeps a×124+"&&". a×125+"&b" would keep a×125 plus half of the
  // pair, so the whole pair goes. Titles also fit "--- " plus the text into 128 bytes with the
  // terminator: 41 cjk is 123 bytes, since 42 would need 130; 30 emoji is 120 bytes, since 31
  // would need 129.
  const struct {
    std::string caption;
    std::string entry;
    bool title;
  } cases[] = {
      {times("a", 130), times("a", 126), false},
      {times(cjk, 130), times(cjk, 126), false},
      {times(emoji, 130), times(emoji, 126), false},
      {times(cjk, 100) + "]", times(cjk, 100) + "]", false},  // 301 bytes, whole
      {times("a", 125) + "&b", times("a", 125), false},
      {times("a", 124) + "&b", times("a", 124) + "&&", false},
      {times("a", 130), "--- " + times("a", 122), true},
      {times(cjk, 130), "--- " + times(cjk, 41), true},  // 123 bytes
      {times(emoji, 40), "--- " + times(emoji, 30), true},
  };
  // Each case puts one node, either the item or the title, in a fresh list. It builds the native
  // popup, reads back its single entry and destroys the menu.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    pengui::MenuList list;
    pengui::MenuItem item(c.caption.c_str(), false, true, false);
    pengui::MenuDelimiter title(c.caption.c_str());
    // The cast gives both branches of the conditional the same pointer type. Both objects live to
    // the end of the loop body, so the list's pointer is still valid while build_menu runs.
    list.push_back(c.title ? static_cast<pengui::MenuNodeInterface*>(&title) : &item);
    HMENU menu = pengui::MenuWin32::build_menu(list);
    ASSERT_NE(menu, nullptr);
    const std::vector<win32test::MenuEntry> entries = win32test::menu_items(menu);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, c.entry);
    DestroyMenu(menu);
  }
}

TEST(SetupMenuStates, TreeOverTheStates) {
  // Updates is grayed in every case. With parameters hidden, Load, Save and Autoload are grayed
  // but the mouse-mode entry is not.
  const std::string web = "-Tarvel on the web|Product info...|Updates...(g)|Documentation...|Presets...|";
  const std::string settings = "-Settings|Load...|Save...|Autoload [Undefined]|Enhanced mouse mode(v)|";
  const std::string hidden_settings = "-Settings|Load...(g)|Save...(g)|Autoload [Undefined](g)|Enhanced mouse mode(v)|";
  // Only hide exactly 1.0 counts as hidden; 0.999 gives the plain settings. show_web false drops
  // the whole web section. A port count of -1 gives a host with no manager, and this grays the
  // MIDI entries even though a manager exists.
  const struct Case {
    const char* name;
    bool show_web;
    double hide;
    int midi_ports;  // -1: no MIDI manager
    std::string expected;
  } cases[] = {
      {"plain", true, 0.0, 2, "About...|" + web + settings +
                                  "-MIDI|Auto-bind|Un-bind [no parameter selected](g)|"
                                  "Input device{None(v)|In 0|In 1}|Output device{None(v)}|"
                                  "Old erroneous nrpn behaviour"},
      {"no MIDI manager", true, 0.0, -1,
       "About...|" + web + settings +
           "-MIDI|Auto-bind(g)|Un-bind(g)|Input device{}|Output device{}|Old erroneous nrpn behaviour(g)"},
      {"zero ports", true, 0.0, 0, "About...|" + web + settings +
                                       "-MIDI|Auto-bind|Un-bind [no parameter selected](g)|"
                                       "Input device{None(v)}|Output device{None(v)}|Old erroneous nrpn behaviour"},
      {"hidden parameters", true, 1.0, 0, "About...|" + web + hidden_settings +
                                              "-MIDI|Auto-bind(g)|Un-bind [no parameter selected](g)|"
                                              "Input device{None(v)}|Output device{None(v)}|"
                                              "Old erroneous nrpn behaviour"},
      {"almost hidden", true, 0.999, 0, "About...|" + web + settings +
                                            "-MIDI|Auto-bind|Un-bind [no parameter selected](g)|"
                                            "Input device{None(v)}|Output device{None(v)}|"
                                            "Old erroneous nrpn behaviour"},
      {"no web", false, 0.0, -1,
       "About...|" + settings +
           "-MIDI|Auto-bind(g)|Un-bind(g)|Input device{}|Output device{}|Old erroneous nrpn behaviour(g)"},
  };
  for (const Case& c : cases) {
    HideDsp dsp(c.hide);
    // The -1 case still builds an empty port list, because the constructor's loop needs a
    // non-negative count.
    FakePorts ports(c.midi_ports < 0 ? 0 : c.midi_ports);
    mppi::MidiMgr midi;
    // The manager is initialized and linked to the ports in every case. For the -1 cases, the only
    // difference is what the host's use_midi_mgr returns.
    midi.init(nullptr, nullptr, &ports, nullptr);
    ports.set_midi_mgr(&midi);
    FakeHost host(c.midi_ports < 0 ? nullptr : &midi);
    FakeGui gui(&host, &dsp);
    pengui::PushButton button(pengui::Point(), nullptr, 0.0, pengui::Point());
    WebSiteJump jump;
    mppi::SetupMgr setup(c.show_web, true);
    // After init, the setup manager has hooked itself to the button, which the next check expects
    // as a non-null listener.
    ASSERT_EQ(setup.init(&gui, nullptr, &button, &jump, false), 0) << c.name;
    EXPECT_EQ(button.get_listener() != nullptr, true);
    // show_menu is called twice and the result compared both times. This checks that rebuilding
    // the tree gives the same nodes and no duplicates.
    setup.show_menu(0);
    EXPECT_EQ(describe(setup.use_root()), c.expected) << c.name;
    setup.show_menu(0);
    EXPECT_EQ(describe(setup.use_root()), c.expected) << c.name << ", shown twice";

    // The compatibility sections exist, hidden; shown when asked.
    setup.set_au_visible(true);
    setup.set_rtas_visible(true);
    const std::string shown = describe(setup.use_root());
    EXPECT_NE(shown.find("|-Audio Unit|Old erroneous AU automation"), std::string::npos) << c.name;
    EXPECT_NE(shown.find("|-RTAS|Show automated parameters"), std::string::npos) << c.name;

    // An extra node added twice is there once, at the end.
    pengui::MenuItem extra("Extra", false, true, false);
    // A second add of the same node changes nothing. The description grows by exactly "|Extra",
    // and removing the node restores the earlier string.
    setup.add_extra_node(extra);
    setup.add_extra_node(extra);
    const std::string with_extra = describe(setup.use_root());
    EXPECT_EQ(with_extra.size() - shown.size(), std::string("|Extra").size()) << c.name;
    setup.remove_extra_node(extra);
    EXPECT_EQ(describe(setup.use_root()), shown);
  }
}

// The AU entry is checked when the stored value is "old" in any letter case. A missing or
// unrecognized value is rewritten as "New" by show_menu, while a recognized one ("old", "OLD",
// "New") is left as it was.
TEST(SetupMenuStates, CompatibilityTexts) {
  HideDsp dsp(0.0);
  FakeHost host(nullptr);
  FakeGui gui(&host, &dsp);
  pengui::PushButton button(pengui::Point(), nullptr, 0.0, pengui::Point());
  WebSiteJump jump;
  mppi::SetupMgr setup(true, true);
  ASSERT_EQ(setup.init(&gui, nullptr, &button, &jump, false), 0);
  setup.set_au_visible(true);
  // Only the root's direct children are searched, where the AU entry sits. If it is not found, the
  // lambda throws, so a missing entry fails the test instead of returning a bad reference.
  auto au_item = [&setup]() -> const pengui::MenuItem& {
    for (int i = 0; i < setup.use_root().get_nbr_children(); ++i) {
      auto* item_ptr = dynamic_cast<const pengui::MenuItem*>(setup.use_root().get_child(i));
      if (item_ptr && item_ptr->use_caption() == "Old erroneous AU automation") return *item_ptr;
    }
    throw std::runtime_error("no AU entry");
  };
  // stored reads the key anew on each call, so it sees whatever show_menu wrote.
  auto stored = [] {
    std::string value;
    sys::PersistentKeyList("Tarvel/Velbrin", true).get_value("AU Auto Compatibility", value);
    return value;
  };
  const struct {
    const char* stored;  // null: no value
    bool checked;
    const char* after;
  } cases[] = {{nullptr, false, "New"}, {"old", true, "old"}, {"OLD", true, "OLD"},
               {"New", false, "New"},   {"maybe", false, "New"}};
  for (const auto& c : cases) {
    // The first case writes nothing, so it sees whatever was stored before this test. The later
    // cases run in order, each overwriting the value left by the one before.
    if (c.stored) sys::PersistentKeyList("Tarvel/Velbrin", true).set_value("AU Auto Compatibility", c.stored);
    setup.show_menu(0);
    EXPECT_EQ(au_item().is_checked(), c.checked) << (c.stored ? c.stored : "none");
    EXPECT_EQ(stored(), c.after);
  }
}

TEST(WebPages, AddressesAndHexDigits) {
  // digits_to_hex reads the decimal digits as hex digits: 160 gives 0x160 = 352, and 1234 gives
  // 0x1234 = 4660. The address's version=352 is 160 passed through this.
  EXPECT_EQ(mppi::digits_to_hex(160), 352);
  EXPECT_EQ(mppi::digits_to_hex(0), 0);
  EXPECT_EQ(mppi::digits_to_hex(1234), 4660);
  EXPECT_EQ(mppi::digits_to_hex(7), 7);
  WebSiteJump jump;
  const std::string base = "https://www.tarvel.example/jump.php?type=product&productid=11&version=352";
  const struct {
    int page;
    std::string url;
  } cases[] = {{2, base}, {3, base + "&action=update"}, {4, base + "&action=preset"},
               {5, base + "&action=documentation"}, {9, base}};
  for (const auto& c : cases) EXPECT_EQ(jump.build_url(c.page), c.url) << c.page;
}

TEST(WebPages, OpenUrlThroughTheShell) {
  std::vector<std::string> opened;
  // The hook records the last argument the shell would start and reports success. This lets the
  // test see which URLs actually reach the opener.
  win32test::set_url_opener([&opened](const std::vector<std::string>& argv) {
    opened.push_back(argv.back());
    return true;
  });
  std::string debug;
  win32test::set_debug_sink([&debug](const std::string& text) { debug += text; });
  EXPECT_EQ(sys::open_url("https://www.tarvel.example/jump.php?type=product"), 0);
  EXPECT_TRUE(debug.empty());
  // Both rejected URLs return -1 and each writes the same debug line. The opener never sees them:
  // the check below finds only the first URL in opened.
  EXPECT_EQ(sys::open_url("file:///etc/passwd"), -1);
  EXPECT_EQ(sys::open_url("https://www.tarvel.example/a b"), -1);
  EXPECT_EQ(debug, "sys::open_url: Error: couldn't open html browser.\n"
                   "sys::open_url: Error: couldn't open html browser.\n");
  EXPECT_EQ(opened, std::vector<std::string>{"https://www.tarvel.example/jump.php?type=product"});
  // An accepted URL still returns -1 when the opener reports that it failed to start.
  win32test::set_url_opener([](const std::vector<std::string>&) { return false; });
  EXPECT_EQ(sys::open_url("https://www.tarvel.example/"), -1) << "a browser that does not start";
  // Both hooks are reset to null, so code that runs later does not call these lambdas, whose
  // captured locals go out of scope.
  win32test::set_url_opener(nullptr);
  win32test::set_debug_sink(nullptr);
}

TEST(Revision, KeywordTexts) {
  // get_rev and get_rev_text give the same revision as a number and as text.
  EXPECT_EQ(nuv::svnrev::SvnRev::use_instance().get_rev(), 68201);
  EXPECT_EQ(nuv::svnrev::SvnRev::use_instance().get_rev_text(), "68201");
  const struct {
    const char* text;
    int rev;
  } cases[] = {{"$Revision: 68201 $", 68201}, {"$Revision: 5 $", 5},      {"$Revision$", -1},
               {"$Revision: x $", -1},         {"", -1},                    {"$Revision: 12", -1},
               {"$AVeryLongKeywordNameIndeed: 3 $", -1}};
  for (const auto& c : cases) EXPECT_EQ(nuv::svnrev::SvnRev::parse(c.text), c.rev) << c.text;
}

TEST(SetupFiles, FileExists) {
  const std::string dir = preset_test::make_folder("file_exists");
  preset_test::write_file(dir + "/here.txt", "x");
  // win_path turns the test folder path into the form file_exists takes. An empty path counts as
  // absent.
  EXPECT_TRUE(sys::file_exists(preset_test::win_path(dir + "/here.txt")));
  EXPECT_FALSE(sys::file_exists(preset_test::win_path(dir + "/gone.txt")));
  EXPECT_FALSE(sys::file_exists(""));
}

}  // namespace

namespace editor_test {
namespace {

using ProgramMenu = EditorTest;

// The program menu on controls of its own beside the editor's bar: built
// and chosen by direct calls, as no editor of this product shows it.
TEST_F(ProgramMenu, CaptionsChecksAndChoices) {
  ASSERT_TRUE(open());
  // There are 8 memories on buttons 0 to 7. Buttons 8 and 9 fill the two button slots after the
  // fader, and button 10 follows the name field. The second test passes no name field or last
  // button.
  mppi::PresetManager presets(8);
  std::vector<std::unique_ptr<pengui::PushButton>> buttons;
  std::vector<pengui::ControlInterface*> memories;
  for (int i = 0; i < 11; ++i) buttons.push_back(std::make_unique<pengui::PushButton>(pengui::Point(), nullptr, 0.0, pengui::Point()));
  for (int i = 0; i < 8; ++i) memories.push_back(buttons[size_t(i)].get());
  pengui::FlipFlop store(pengui::Point(), nullptr, 0.0, pengui::Point());
  pengui::Fader fader(pengui::Point(), nullptr, 0.0, pengui::Point());
  pengui::TextBox time_field;
  pengui::TextBox name_field;
  ASSERT_EQ(presets.init(gui, nullptr, memories.data(), &store, buttons[8].get(), buttons[9].get(), &fader, &time_field,
                         "default_preset_bank", &name_field, buttons[10].get()),
            0);
  // After init with the default bank, the time field shows "1", the same value the fader reports
  // as 1.0 in the next test.
  EXPECT_EQ(std::string(time_field.get_text()), "1");
  mppi::PresetSelectorListener& selector = presets.use_selector();
  // The menu holds a title plus one item per memory, 9 children. Captions are numbered with a
  // leading space, as in " 1 - Bank Init", and none is checked before a memory is chosen.
  selector.build_menu();
  pengui::MenuList& menu = selector.use_menu();
  ASSERT_EQ(menu.get_nbr_children(), 9);
  EXPECT_EQ(menu.get_child(0)->use_caption(), "Load preset");
  EXPECT_EQ(menu.get_child(1)->use_caption(), " 1 - Bank Init");
  EXPECT_EQ(menu.get_child(8)->use_caption(), " 8 - Bright Lattice");
  for (int i = 1; i <= 8; ++i) EXPECT_FALSE(dynamic_cast<pengui::MenuItem*>(menu.get_child(i))->is_checked());

  // Stored from the menu with the store switch on.
  store.set_value_by_user(1.0, 200);
  selector.build_menu();
  EXPECT_EQ(menu.get_child(0)->use_caption(), "Store preset");
  dynamic_cast<pengui::MenuItem*>(menu.get_child(4))->get_listener()->on_select();
  EXPECT_EQ(store.get_value(), 0.0);
  EXPECT_EQ(presets.use_bank().use_program(3).get_name(), dsp->get_prog_name());
  EXPECT_EQ(std::string(name_field.get_text()), dsp->get_prog_name());
  // Rebuilding after the choice keeps 9 children and checks the chosen memory.
  selector.build_menu();
  ASSERT_EQ(menu.get_nbr_children(), 9) << "no duplicates";
  EXPECT_TRUE(dynamic_cast<pengui::MenuItem*>(menu.get_child(4))->is_checked());

  // A typed name goes to the memory chosen last and to the DSP.
  name_field.set_text("Mine");
  // The typed name goes to memory 3, the one chosen last, and is also set as the DSP's program
  // name.
  name_field.notify_listeners(2, nullptr);
  EXPECT_STREQ(presets.use_bank().use_program(3).get_name(), "Mine");
  EXPECT_EQ(dsp->get_prog_name(), "Mine");
  presets.deinit();
}

TEST_F(ProgramMenu, FactoryBankMissingKeepsCopiesOfTheSound) {
  ASSERT_TRUE(open());
  mppi::PresetManager presets(8);
  std::vector<std::unique_ptr<pengui::PushButton>> buttons;
  std::vector<pengui::ControlInterface*> memories;
  for (int i = 0; i < 10; ++i) buttons.push_back(std::make_unique<pengui::PushButton>(pengui::Point(), nullptr, 0.0, pengui::Point()));
  for (int i = 0; i < 8; ++i) memories.push_back(buttons[size_t(i)].get());
  pengui::FlipFlop store(pengui::Point(), nullptr, 0.0, pengui::Point());
  pengui::Fader fader(pengui::Point(), nullptr, 0.0, pengui::Point());
  pengui::TextBox time_field;
  // Init with a bank that cannot be found returns -1. Even so, each of the 8 memories holds the
  // current DSP program's name, and the time fader reads 1.0.
  EXPECT_EQ(presets.init(gui, nullptr, memories.data(), &store, buttons[8].get(), buttons[9].get(), &fader, &time_field,
                         "no_such_bank"),
            -1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(presets.use_bank().use_program(i).get_name(), dsp->get_prog_name());
  EXPECT_NEAR(presets.use_time_fader().get_time(), 1.0, 1e-9);
  presets.deinit();
}

}  // namespace
}  // namespace editor_test
