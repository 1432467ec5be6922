// The setup menu of the editor as a user meets it: the setup button pops the
// menu up (the menu responder sees the tree and picks an entry), and the
// entries work on the real plug-in: setting files through the file dialog,
// autoload caption, mouse mode, MIDI auto-bind with the plug-in's MIDI
// manager and controllers from the host, port selection on virtual ports,
// the NRPN switch, the about box and the web pages.
#include <gtest/gtest.h>

#include <mmsystem.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "linux_user.h"
#include "mppi/BankManager.h"
#include "mppi/HostGuiInterface.h"
#include "mppi/MidiMgr.h"
#include "mppi/SettingAutoload.h"
#include "mppi/SettingMgr.h"
#include "mppi/SetupEntries.h"
#include "pengui/MouseCompatibilitySetting.h"
#include "preset_test_util.h"
#include "sys/PersistentKeyList.h"
#include "win32/user_input.h"
#include "win32_testing_midi.h"

namespace editor_test {
namespace {

using namespace preset_test;
using win32test::MenuEntry;

const MenuEntry* find_entry(const std::vector<MenuEntry>& items, const std::string& prefix) {
  for (const MenuEntry& e : items) {
    if (!e.separator && e.text.compare(0, prefix.size(), prefix) == 0) return &e;
    if (const MenuEntry* found = find_entry(e.children, prefix)) return found;
  }
  return nullptr;
}

class SetupMenu : public EditorTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(win32test::set_midi_ports({"Keys", "Pads"}, {"Synth"}));
    EditorTest::SetUp();
    win32test::clear_dialog_requests();
    win32test::clear_menu_requests();
  }
  void TearDown() override {
    win32test::set_menu_responder(nullptr);
    win32test::set_file_dialog_responder(nullptr);
    win32test::set_message_box_responder(nullptr);
    win32test::set_url_opener(nullptr);
    EditorTest::TearDown();
  }

  // Clicks the setup button; the menu is answered with the first entry
  // whose text starts with `pick` (dismissed when empty). The tree shown.
  std::vector<MenuEntry> pop(const std::string& pick = "") {
    bool picked = false;
    win32test::set_menu_responder([pick, &picked](const win32test::MenuRequest& r) -> uint32_t {
      if (pick.empty()) return 0;
      const MenuEntry* e = find_entry(r.items, pick);
      picked = e != nullptr;
      return e ? e->id : 0;
    });
    const size_t before = win32test::menu_requests().size();
    click(setup_button());
    run_ms(300);
    if (!pick.empty()) {
      EXPECT_TRUE(picked) << "no entry " << pick;
    }
    const auto requests = win32test::menu_requests();
    EXPECT_EQ(requests.size(), before + 1) << "one popup per press";
    return requests.empty() ? std::vector<MenuEntry>() : requests.back().items;
  }
  MenuEntry entry(const std::vector<MenuEntry>& items, const std::string& prefix) {
    const MenuEntry* e = find_entry(items, prefix);
    EXPECT_NE(e, nullptr) << prefix;
    return e ? *e : MenuEntry();
  }
  mppi::MidiMgr& midi() { return *gui->get_host()->use_midi_mgr(); }
  void block() {
    std::vector<std::vector<float>> in(2, std::vector<float>(64, 0.0f)), out;
    fx->process(in, out);
  }
  win32test::DialogRecording recording;
};

TEST_F(SetupMenu, TheTreeAsTheResponderSeesIt) {
  ASSERT_TRUE(open());
  const std::vector<MenuEntry> items = pop();
  std::vector<std::string> texts;
  for (const MenuEntry& e : items) texts.push_back(e.separator ? "-" : e.text);
  ASSERT_GE(items.size(), 17u);
  EXPECT_EQ(items[0].text, "About...");
  EXPECT_NE(items[1].text.find("Tarvel on the web"), std::string::npos);
  EXPECT_TRUE(items[1].grayed) << "a title line";
  const char* const order[] = {"Product info...", "Updates...", "Documentation...", "Presets..."};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(items[size_t(2 + i)].text, order[i]);
  EXPECT_TRUE(items[3].grayed) << "updates are not offered";
  EXPECT_FALSE(items[2].grayed || items[4].grayed || items[5].grayed);
  EXPECT_NE(items[6].text.find("Settings"), std::string::npos);
  EXPECT_EQ(items[7].text, "Load...");
  EXPECT_EQ(items[8].text, "Save...");
  EXPECT_EQ(items[9].text, "Autoload [Undefined]");
  EXPECT_FALSE(items[9].checked);
  EXPECT_EQ(items[10].text, "Enhanced mouse mode");
  EXPECT_TRUE(items[10].checked) << "mode 0 by default";
  EXPECT_NE(items[11].text.find("MIDI"), std::string::npos);
  EXPECT_EQ(items[12].text, "Auto-bind");
  EXPECT_FALSE(items[12].checked);
  EXPECT_EQ(items[13].text, "Un-bind [no parameter selected]");
  EXPECT_TRUE(items[13].grayed);
  EXPECT_EQ(items[14].text, "Input device");
  EXPECT_EQ(items[15].text, "Output device");
  EXPECT_EQ(items[16].text, "Old erroneous nrpn behaviour");
  EXPECT_FALSE(items[16].checked) << "NRPN compatibility 1 by default";
  EXPECT_EQ(items.size(), 17u) << "the Audio Unit and RTAS sections are hidden";
  for (const MenuEntry& e : items) {
    EXPECT_EQ(e.text.find("Audio Unit"), std::string::npos);
    EXPECT_EQ(e.text.find("RTAS"), std::string::npos);
  }
  // Ports: "None" first, then every port, "None" checked while none is open.
  const std::vector<MenuEntry>& ins = items[14].children;
  ASSERT_GE(ins.size(), 3u);
  EXPECT_EQ(ins[0].text, "None");
  EXPECT_EQ(find_entry(ins, "Keys") != nullptr, true);
  EXPECT_EQ(find_entry(ins, "Pads") != nullptr, true);
  EXPECT_EQ(find_entry(items[15].children, "Synth") != nullptr, true);

  // A second showing shows the same tree.
  const std::vector<MenuEntry> again = pop();
  ASSERT_EQ(again.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(again[i].text, items[i].text);
    EXPECT_EQ(again[i].children.size(), items[i].children.size());
  }
}

TEST_F(SetupMenu, SettingFilesAndAutoload) {
  ASSERT_TRUE(open());
  answer_boxes(IDOK);
  const std::string dir = make_folder("settings_entries");
  const std::string saved = win_path(dir + "/mine.cfg.txt");
  choose(saved);
  pop("Save...");
  ASSERT_EQ(win32test::file_dialog_requests().size(), 1u);
  const win32test::FileDialogRequest save = win32test::file_dialog_requests()[0];
  EXPECT_TRUE(save.save);
  EXPECT_EQ(save.title, "Save Setting File");
  ASSERT_EQ(save.filters.size(), 1u);
  EXPECT_EQ(save.filters[0].first, "Tarvel plug-in setting file (*.cfg.txt)");
  EXPECT_EQ(save.filters[0].second, "*.cfg.txt");
  EXPECT_TRUE(win32test::message_box_requests().empty());
  EXPECT_FALSE(read_file(dir + "/mine.cfg.txt").empty());
  // The world lies below TMPDIR, whose length is the machine's: the caption
  // may shorten the path, by its own rule, tested on its own below.
  const std::string caption = "Autoload [" + mppi::SetupMLAutoloadSettings::shorten(saved) + "]";
  EXPECT_EQ(entry(pop(), "Autoload").text, caption);

  // Saving onto it asks; Cancel keeps the file and the record.
  const std::string before = read_file(dir + "/mine.cfg.txt");
  answer_boxes(IDCANCEL);
  win32test::clear_dialog_requests();
  pop("Save...");
  ASSERT_EQ(win32test::message_box_requests().size(), 1u);
  const win32test::MessageBoxRequest conflict = win32test::message_box_requests()[0];
  EXPECT_EQ(conflict.title, "Conflict");
  EXPECT_EQ(conflict.text, saved + "\nalready exists. Overwrite ?");
  EXPECT_EQ(conflict.style & MB_TYPEMASK, UINT(MB_OKCANCEL));
  EXPECT_EQ(win32test::message_box_default_answer(conflict.style), IDCANCEL);
  EXPECT_EQ(read_file(dir + "/mine.cfg.txt"), before);

  // A load that parses but is no settings of this plug-in: -1016, no record.
  write_file(dir + "/other.cfg.txt", "Velbrin_config_section = text");
  const std::string other = win_path(dir + "/other.cfg.txt");
  choose(other);
  answer_boxes(IDOK);
  win32test::clear_dialog_requests();
  pop("Load...");
  ASSERT_EQ(win32test::file_dialog_requests().size(), 1u);
  EXPECT_EQ(win32test::file_dialog_requests()[0].title, "Load Setting File");
  EXPECT_FALSE(win32test::file_dialog_requests()[0].save);
  ASSERT_EQ(win32test::message_box_requests().size(), 1u);
  const win32test::MessageBoxRequest error = win32test::message_box_requests()[0];
  EXPECT_EQ(error.title, "Error");
  EXPECT_EQ(error.text, "Can't load configuration file\n" + other + "\n\nCode -1016");
  EXPECT_EQ(error.style & MB_TYPEMASK, UINT(MB_OK));
  EXPECT_EQ(entry(pop(), "Autoload").text, caption) << "only a success is recorded";

  // The good file loads and becomes the latest.
  choose(saved);
  win32test::clear_dialog_requests();
  pop("Load...");
  EXPECT_TRUE(win32test::message_box_requests().empty());

  // Autoload: the entry switches the flag, the check mark follows.
  pop("Autoload");
  EXPECT_TRUE(entry(pop(), "Autoload").checked);
  pop("Autoload");
  EXPECT_FALSE(entry(pop(), "Autoload").checked);

  // Captions of 63 and 64 characters, which are not bytes where a letter
  // takes more than one; the whole caption ends with its closing bracket.
  mppi::SettingAutoload& autoload = dsp->use_setting_mgr().use_autoload();
  const std::string named = "\\B\u00e4nke\\\u00dc\u2013\u00f6\u00df settings.cfg.txt";  // 28 characters
  // Characters of three bytes each: a caption of more than 126 bytes.
  const auto cjk = [](int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "\u97f3";
    return out;
  };
  const struct {
    std::string path;
    bool whole;
  } cases[] = {
      {"Z:\\" + std::string(52, 'a') + ".cfg.txt", true},   // 63 characters
      {"Z:\\b" + std::string(52, 'a') + ".cfg.txt", false},  // 64
      {"Z:\\" + std::string(32, 'a') + named, true},         // 63 in 69 bytes
      {"Z:\\" + std::string(33, 'a') + named, false},        // 64 in 70 bytes
      {"Z:\\" + cjk(60), true},                              // 63 in 183 bytes
      {"Z:\\" + cjk(61), false},                             // 64 in 186 bytes
  };
  for (const auto& c : cases) {
    autoload.set_latest_config_file(c.path);
    EXPECT_EQ(entry(pop(), "Autoload").text, "Autoload [" + (c.whole ? c.path : "..." + c.path.substr(3)) + "]");
  }
}

// A folder and files named beyond ASCII: the preset bar's SAVE and the
// setup menu's "Save..." write there, both files load back without a word,
// and the Autoload caption holds the path as the chooser gave it.
TEST_F(SetupMenu, AFolderAndFilesNamedBeyondAscii) {
  ASSERT_TRUE(open());
  answer_boxes(IDOK);
  const std::string dir = make_folder("B\u00e4nke");
  const std::string bank = win_path(dir + "/\u00dc\u2013\u00f6\u00df bank.pbk");
  const std::string settings = win_path(dir + "/\u00dc\u2013\u00f6\u00df settings.cfg.txt");
  choose(bank);
  click(save_button());
  run_ms(300);
  EXPECT_FALSE(read_file(dir + "/\u00dc\u2013\u00f6\u00df bank.pbk").empty());
  click(load_button());
  run_ms(300);
  choose(settings);
  pop("Save...");
  EXPECT_FALSE(read_file(dir + "/\u00dc\u2013\u00f6\u00df settings.cfg.txt").empty());
  pop("Load...");
  EXPECT_TRUE(win32test::message_box_requests().empty())
      << win32test::message_box_requests().front().text;
  EXPECT_EQ(dsp->use_setting_mgr().use_autoload().get_latest_config_file(), settings);
  const std::string caption = entry(pop(), "Autoload").text;
  const std::string end = "\\B\u00e4nke\\\u00dc\u2013\u00f6\u00df settings.cfg.txt]";
  ASSERT_GT(caption.size(), end.size());
  EXPECT_EQ(caption.substr(caption.size() - end.size()), end);
}

// The same menu and preset bar for a user outside the emulated world, as a
// Linux host runs the plug-in, from before the effect is made until it has
// gone. SetupMenu's MIDI ports live in the world: this user has none.
class SetupMenuOfALinuxUser : public SetupMenu {
 protected:
  void SetUp() override {
    user.emplace(world + "/linux-user");
    EditorTest::SetUp();
    win32test::clear_dialog_requests();
    win32test::clear_menu_requests();
  }
  void TearDown() override {
    SetupMenu::TearDown();
    user.reset();
  }
  const std::string world = win32test::world_folder();
  std::optional<testsupport::LinuxUser> user;
};

// A Linux user reads the Linux path of a file in the Autoload caption (cut to
// its end by the length of what is shown) and in every box of the settings
// and bank files; the registry keeps the path in the plug-in's own form.
TEST_F(SetupMenuOfALinuxUser, CaptionAndBoxesShowTheFilesLinuxPath) {
  ASSERT_TRUE(open());
  mppi::SettingAutoload& autoload = dsp->use_setting_mgr().use_autoload();
  const std::string long_name = "/home/u/" + std::string(48, 'a') + ".cfg.txt";  // 64 characters
  const struct {
    std::string stored;
    std::string shown;
  } captions[] = {
      {"Z:\\home\\u\\presets\\x.cfg.txt", "/home/u/presets/x.cfg.txt"},
      // 64 characters in the plug-in's form, 62 as the user reads them: whole.
      {"Z:\\home\\u\\" + std::string(46, 'a') + ".cfg.txt", "/home/u/" + std::string(46, 'a') + ".cfg.txt"},
      {"Z:\\home\\u\\" + std::string(48, 'a') + ".cfg.txt", "..." + long_name.substr(3)},
  };
  for (const auto& c : captions) {
    ASSERT_EQ(autoload.set_latest_config_file(c.stored), 0);
    EXPECT_EQ(entry(pop(), "Autoload").text, "Autoload [" + c.shown + "]");
    EXPECT_EQ(autoload.get_latest_config_file(), c.stored);
  }

  const std::string dir = world + "/linux_user_files";
  mkdir(dir.c_str(), 0755);
  write_file(dir + "/taken.cfg.txt", "These bytes stay.");
  write_file(dir + "/other.cfg.txt", "Velbrin_config_section = text");
  write_file(dir + "/taken.pbk", "These bytes stay.");
  const auto settings_save = [&] { pop("Save..."); };
  const auto settings_load = [&] { pop("Load..."); };
  const auto bank_button = [&](POINT button) {
    return [this, button] {
      click(button);
      run_ms(400);
    };
  };
  const struct {
    std::string file;  // as the chooser gives it, in Linux form
    std::function<void()> act;
    int answer;
    const char* title;
    std::string text;  // the box's text up to its code
  } boxes[] = {
      {dir + "/taken.cfg.txt", settings_save, IDCANCEL, "Conflict",
       dir + "/taken.cfg.txt\nalready exists. Overwrite ?"},
      {dir + "/missing/x.cfg.txt", settings_save, IDOK, "Error",
       "Can't save configuration file\n" + dir + "/missing/x.cfg.txt\n\nCode "},
      {dir + "/other.cfg.txt", settings_load, IDOK, "Error",
       "Can't load configuration file\n" + dir + "/other.cfg.txt\n\nCode -1016"},
      {dir + "/taken.pbk", bank_button(save_button()), IDCANCEL, "Conflict",
       dir + "/taken.pbk\nalready exists. Overwrite ?"},
      {dir + "/missing/b.pbk", bank_button(save_button()), IDOK, "Error",
       "Can't save bank file\n" + dir + "/missing/b.pbk\n\nCode "},
      {dir + "/missing.pbk", bank_button(load_button()), IDOK, "Error",
       "Can't load bank file\n" + dir + "/missing.pbk\n\nCode -1002"},
  };
  for (const auto& c : boxes) {
    SCOPED_TRACE(c.file);
    win32test::clear_dialog_requests();
    choose(win_path(c.file));
    answer_boxes(c.answer);
    c.act();
    ASSERT_EQ(win32test::message_box_requests().size(), 1u);
    const win32test::MessageBoxRequest box = win32test::message_box_requests()[0];
    EXPECT_EQ(box.title, c.title);
    EXPECT_EQ(box.text.substr(0, c.text.size()), c.text);
  }
  EXPECT_EQ(read_file(dir + "/taken.cfg.txt"), "These bytes stay.");
  EXPECT_EQ(read_file(dir + "/taken.pbk"), "These bytes stay.");
  EXPECT_EQ(autoload.get_latest_config_file(), captions[2].stored) << "no failed file is recorded";
}

// Every file below a folder, with its bytes, to see that nothing changed.
std::map<std::string, std::string> files_below(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(dir)) {
    files[item.path().string()] = item.is_regular_file() ? read_file(item.path().string()) : std::string("folder");
  }
  return files;
}

// A Linux user chooses in the bank and settings choosers a name the
// plug-in's (Windows) form cannot carry: one holding a backslash, which
// would separate there and name the decoy a/b.pbk, or one that is not UTF-8.
// The chooser refuses it with a box that says why, titled as the chooser,
// whose OK asks again (cancelled here) and whose Cancel leaves the chooser:
// either way no box of the plug-in's own, nothing read or written, the
// memories, the settings and the Autoload record as they were.
TEST_F(SetupMenu, ChosenNamesTheWindowsFormCannotCarryAreRefused) {
  ASSERT_TRUE(open());
  answer_boxes(IDOK);
  const std::string dir = make_folder("back");
  make_folder("back/a");
  // The decoys, written as a user would: a bank and settings files.
  choose(win_path(dir + "/a/b.pbk"));
  click(save_button());
  run_ms(300);
  choose(win_path(dir + "/a/b.cfg.txt"));
  pop("Save...");
  write_file(dir + "/a.pbk", read_file(dir + "/a/b.pbk"));
  write_file(dir + "/a.cfg.txt", read_file(dir + "/a/b.cfg.txt"));
  ASSERT_FALSE(read_file(dir + "/a/b.pbk").empty());
  ASSERT_FALSE(read_file(dir + "/a/b.cfg.txt").empty());
  const std::string latest = dsp->use_setting_mgr().use_autoload().get_latest_config_file();
  ASSERT_EQ(latest, win_path(dir + "/a/b.cfg.txt"));
  // What a load would change: another memory bank and another sound.
  fx->effect()->setParameter(fx->effect(), 0, 0.125f);
  const mppi::BankManager memories = gui->use_preset_part().use_presets().use_bank();
  const std::vector<uint8_t> sound = fx->get_chunk(false);

  const std::string backslash =
      "A name in this path holds a backslash (\\), which would be read as a folder separator and lead to another "
      "place. Please choose a name without a backslash.";
  const std::string not_utf8 = "A name in this path is not valid UTF-8 text, so it cannot be used. Please choose another name.";
  const struct {
    const char* title;
    std::string chosen;
    std::string shown;  // in the box
    std::string why;
  } cases[] = {
      {"Save preset bank", dir + "/a\\b.pbk", dir + "/a\\b.pbk", backslash},
      {"Load preset bank", dir + "/a\\b.pbk", dir + "/a\\b.pbk", backslash},
      {"Save preset bank", dir + "/a\\b", dir + "/a\\b", backslash},
      {"Save Setting File", dir + "/a\\b.cfg.txt", dir + "/a\\b.cfg.txt", backslash},
      {"Load Setting File", dir + "/a\\b.cfg.txt", dir + "/a\\b.cfg.txt", backslash},
      {"Save preset bank", dir + "/B\xE4nk.pbk", dir + "/B\uFFFDnk.pbk", not_utf8},
      {"Load Setting File", dir + "/a/b\xE4.cfg.txt", dir + "/a/b\uFFFD.cfg.txt", not_utf8},
  };
  for (const int pressed : {IDOK, IDCANCEL}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(pressed == IDOK ? "OK pressed" : "Cancel pressed");
      answer_boxes(pressed);
      const std::map<std::string, std::string> before = files_below(dir);
      int asked = 0;
      win32test::set_file_dialog_responder([&](const win32test::FileDialogRequest&) {
        win32test::FileDialogAnswer answer;
        if (++asked == 1) {
          answer.kind = win32test::FileDialogAnswer::kChosenOnLinux;
          answer.file = c.chosen;
        }
        return answer;
      });
      win32test::clear_dialog_requests();
      const std::string title = c.title;
      if (title == "Save preset bank") {
        click(save_button());
        run_ms(300);
      } else if (title == "Load preset bank") {
        click(load_button());
        run_ms(300);
      } else {
        pop(title == "Save Setting File" ? "Save..." : "Load...");
      }
      EXPECT_EQ(asked, pressed == IDOK ? 2 : 1) << title << ": asked again after OK only";
      const std::vector<win32test::MessageBoxRequest> boxes = win32test::message_box_requests();
      ASSERT_EQ(boxes.size(), 1u) << title;
      EXPECT_EQ(boxes[0].title, title);
      EXPECT_EQ(boxes[0].text, c.shown + "\n\n" + c.why) << title;
      EXPECT_EQ(boxes[0].style & MB_TYPEMASK, UINT(MB_OKCANCEL));
      EXPECT_EQ(files_below(dir), before) << title << ": nothing written";
      EXPECT_EQ(fx->get_chunk(false), sound) << title << ": nothing loaded";
      const mppi::BankManager& now = gui->use_preset_part().use_presets().use_bank();
      for (int i = 0; i < memories.get_nbr_programs(); ++i) {
        EXPECT_STREQ(now.use_program(i).get_name(), memories.use_program(i).get_name()) << title;
      }
      EXPECT_EQ(dsp->use_setting_mgr().use_autoload().get_latest_config_file(), latest) << title;
    }
  }
}

TEST_F(SetupMenu, EnhancedMouseModeTwiceAndTheNextDrag) {
  ASSERT_TRUE(open());
  auto registry_mode = [] {
    std::string value;
    sys::PersistentKeyList list("Tarvel", true);
    list.get_value("MouseCompatibility", value);
    return value;
  };
  const int first = pengui::MouseCompatibilitySetting::use_instance().reload_mode();
  ASSERT_EQ(first, 0);
  pop("Enhanced mouse mode");
  EXPECT_EQ(registry_mode(), "1");
  EXPECT_FALSE(entry(pop(), "Enhanced mouse mode").checked);
  // Mode 1: the cursor stays shown during a knob drag.
  win32::move_to(frame, knob_a().x, knob_a().y);
  idle(1);
  win32::press(win32::Button::kLeft);
  run_ms(20);
  win32::move_to(frame, knob_a().x, knob_a().y - 10);
  run_ms(20);
  EXPECT_GE(win32test::cursor_count(), 0);
  win32::release(win32::Button::kLeft);
  run_ms(600);

  pop("Enhanced mouse mode");
  EXPECT_EQ(registry_mode(), "0");
  EXPECT_TRUE(entry(pop(), "Enhanced mouse mode").checked);
  win32::move_to(frame, knob_a().x, knob_a().y);
  idle(1);
  win32::press(win32::Button::kLeft);
  run_ms(20);
  win32::move_to(frame, knob_a().x, knob_a().y - 10);
  run_ms(20);
  EXPECT_LT(win32test::cursor_count(), 0) << "mode 0 hides the cursor during the drag";
  win32::release(win32::Button::kLeft);
  run_ms(600);
  EXPECT_GE(win32test::cursor_count(), 0);
}

TEST_F(SetupMenu, AutoBindWithThePluginsMidiManager) {
  fx->start(44100.0f, 64);
  ASSERT_TRUE(open());
  // Mode 0: one binding per activation (the default is 1).
  midi().use_autobind_settings().set_autobind_mode(0);

  pop("Auto-bind");
  std::vector<MenuEntry> items = pop();
  EXPECT_EQ(entry(items, "Auto-bind").text, "Auto-bind [now select a parameter]");
  EXPECT_TRUE(entry(items, "Auto-bind").checked);
  EXPECT_EQ(entry(items, "Un-bind").text, "Un-bind [no parameter selected]");
  EXPECT_TRUE(entry(items, "Un-bind").grayed);
  EXPECT_EQ(midi().get_autobind_target(), -1) << "no target yet";

  click(panel(40, 226));  // Knob B: Resonance
  run_ms(100);
  EXPECT_EQ(midi().get_autobind_target(), 1);
  items = pop();
  EXPECT_EQ(entry(items, "Auto-bind").text, "Auto-bind [target : Resonance]");
  EXPECT_TRUE(entry(items, "Auto-bind").checked);
  EXPECT_EQ(entry(items, "Un-bind").text, "Un-bind [Resonance (NRPN 1)]") << "the default NRPN binding";

  fx->send_midi({{0xB0, 74, 10}});
  block();
  fx->send_midi({{0xB0, 74, 127}});
  block();
  run_ms(50);
  const float moved = param(1);
  EXPECT_NEAR(moved, (127 << 7) / 16383.0f, 1e-6) << "controller 74 moves Resonance";
  items = pop();
  EXPECT_EQ(entry(items, "Auto-bind").text, "Auto-bind [target : Resonance]");
  EXPECT_FALSE(entry(items, "Auto-bind").checked) << "mode 0: one binding per activation";
  EXPECT_EQ(entry(items, "Un-bind").text, "Un-bind [Resonance (CC 74)]");
  EXPECT_FALSE(entry(items, "Un-bind").grayed);

  // A second controller binds nothing now.
  fx->send_midi({{0xB0, 75, 0}});
  block();
  EXPECT_EQ(param(1), moved);

  pop("Un-bind");
  items = pop();
  EXPECT_EQ(entry(items, "Un-bind").text, "Un-bind [Resonance (not binded)]");
  EXPECT_TRUE(entry(items, "Un-bind").grayed);
  fx->send_midi({{0xB0, 74, 0}});
  block();
  EXPECT_EQ(param(1), moved) << "unbound";

  // Another mode: auto-bind stays on after a binding.
  midi().use_autobind_settings().set_autobind_mode(1);
  pop("Auto-bind");
  fx->send_midi({{0xB0, 20, 0}});
  block();
  items = pop();
  EXPECT_TRUE(entry(items, "Auto-bind").checked);
  EXPECT_EQ(entry(items, "Un-bind").text, "Un-bind [Resonance (CC 20)]");
  fx->send_midi({{0xB0, 21, 64}});
  block();
  EXPECT_EQ(entry(pop(), "Un-bind").text, "Un-bind [Resonance (CC 21)]") << "the next controller binds too";
}

TEST_F(SetupMenu, PortsAndTheNrpnSwitch) {
  ASSERT_TRUE(open());
  answer_boxes(IDOK);
  pop("Keys");
  EXPECT_TRUE(win32test::message_box_requests().empty());
  std::vector<MenuEntry> items = pop();
  const std::vector<MenuEntry> ins = entry(items, "Input device").children;
  for (const MenuEntry& e : ins) EXPECT_EQ(e.checked, e.text == "Keys") << e.text;
  pop("Synth");
  items = pop();
  EXPECT_TRUE(entry(entry(items, "Output device").children, "Synth").checked);
  EXPECT_FALSE(entry(items, "Output device").children[0].checked);

  // A port that cannot be opened.
  win32test::inject_failure("midiInOpen", MMSYSERR_ERROR);
  pop("Pads");
  win32test::clear_injected_failures();
  ASSERT_EQ(win32test::message_box_requests().size(), 1u);
  const win32test::MessageBoxRequest box = win32test::message_box_requests()[0];
  EXPECT_EQ(box.title, "Error");
  const std::string prefix = "Can't change MIDI device.\n\n\nCode ";
  ASSERT_EQ(box.text.compare(0, prefix.size(), prefix), 0) << box.text;
  EXPECT_NE(box.text.substr(prefix.size()), "0");
  items = pop();
  const std::vector<MenuEntry> after = entry(items, "Input device").children;
  EXPECT_FALSE(entry(after, "Pads").checked) << "the entry of the port actually open is checked";

  // "None" closes it.
  pop("None");
  EXPECT_TRUE(entry(pop(), "Input device").children[0].checked);

  // NRPN: checked means compatibility 0.
  mppi::MidiMgr& m = *gui->get_host()->use_midi_mgr();
  EXPECT_EQ(m.use_autobind_settings().get_nrpn_compat(), 1) << "the default";
  EXPECT_FALSE(entry(pop(), "Old erroneous nrpn behaviour").checked);
  pop("Old erroneous nrpn behaviour");
  EXPECT_EQ(m.use_autobind_settings().get_nrpn_compat(), 0);
  EXPECT_TRUE(entry(pop(), "Old erroneous nrpn behaviour").checked);
  pop("Old erroneous nrpn behaviour");
  EXPECT_EQ(m.use_autobind_settings().get_nrpn_compat(), 1);
  EXPECT_FALSE(entry(pop(), "Old erroneous nrpn behaviour").checked);
}

TEST_F(SetupMenu, AboutBoxAndWebPages) {
  ASSERT_TRUE(open());
  answer_boxes(IDOK);
  pop("About...");
  ASSERT_EQ(win32test::message_box_requests().size(), 1u);
  const win32test::MessageBoxRequest about = win32test::message_box_requests()[0];
  EXPECT_EQ(about.title, "About...");
  EXPECT_EQ(about.style & MB_TYPEMASK, UINT(MB_OK));
  const std::string year = std::string(__DATE__).substr(7);
  EXPECT_EQ(about.text, "Velbrin\nVersion  1.60.68201\n\nCopyright (c) " + year +
                            " Tarvel\nhttps://www.tarvel.example\n\n" + gui->get_host()->get_about_text("interface_info"));

  std::vector<std::string> opened;
  win32test::set_url_opener([&opened](const std::vector<std::string>& argv) {
    opened.push_back(argv.size() == 2 ? argv[1] : std::string("?"));
    return true;
  });
  const std::string base = "https://www.tarvel.example/jump.php?type=product&productid=11&version=352";
  pop("Product info...");
  pop("Documentation...");
  pop("Presets...");
  const std::vector<std::string> expected = {base, base + "&action=documentation", base + "&action=preset"};
  EXPECT_EQ(opened, expected);
}

}  // namespace
}  // namespace editor_test
