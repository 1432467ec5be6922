// The settings manager: its files, the load and save sequences with their
// clients, the plug-in's section, and the autoload kept in the registry.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "basic/ConfKeyData.h"
#include "basic/ConfKeyMulti.h"
#include "basic/SettingClientInterface.h"
#include "fresh_world.h"
#include "mppi/DspInterface.h"
#include "mppi/SettingAutoload.h"
#include "mppi/SettingMgr.h"
#include "sys/PersistentKeyList.h"
#include "win32_testing.h"

namespace {

// A DSP that only describes itself.
class InfoDsp : public mppi::DspInterface {
 public:
  std::map<std::string, std::string> info_str{{"plugin_name", "Velbrin"}, {"manufacturer", "Tarvel"}};
  double version = 1.6;

  double get_info_num(const char* key) const override { return std::string(key) == "plugin_version" ? version : 0.0; }
  std::string get_info_str(const char* key) const override {
    auto it = info_str.find(key);
    return it == info_str.end() ? std::string() : it->second;
  }

  int init() override { return 0; }
  void set_default_state() override {}
  void deinit() override {}
  mppi::HostDspInterface* get_host() const override { return nullptr; }
  void set_host(mppi::HostDspInterface*) override {}
  mppi::GuiInterface* get_gui() const override { return nullptr; }
  void set_gui(mppi::GuiInterface*) override {}
  const mppi::SettingMgr& use_setting_mgr() const override { return *_mgr; }
  mppi::SettingMgr& use_setting_mgr() override { return *_mgr; }
  int get_nbr_in_buses() const override { return 0; }
  const mppi::BusInfo& use_in_bus(int) const override { return *_bus; }
  int get_nbr_out_buses() const override { return 0; }
  const mppi::BusInfo& use_out_bus(int) const override { return *_bus; }
  int get_min_sample_freq() const override { return 0; }
  int get_max_sample_freq() const override { return 0; }
  void set_sample_freq(float) override {}
  int get_nbr_param() const override { return 0; }
  mppi::NormalizedParamInterface& use_param(int) override { return *_param; }
  void set_prog_name(const std::string&) override {}
  std::string get_prog_name() const override { return ""; }
  void set_extra_param(int, float) override {}
  void update_bank(basic::LockFreeBuffer<mppi::BankManager>&) override {}
  void reset() override {}
  void set_tempo(float) override {}
  void notify_gui_close() override {}
  void reserved_1() override {}
  mppi::BkgInterface* create_bkg_task() override { return nullptr; }
  basic::SerializableInterface* use_bank_serializer() override { return nullptr; }
  int reserved_2() override { return 0; }
  void load_prog(const mppi::ProgramSlot&) override {}
  void store_prog(mppi::ProgramSlot&) override {}
  void store_param_values(mppi::ProgramSlot&) override {}
  bool process(float* const*, const float* const*, int, bool) override { return false; }
  bool process_twin(float* const*, const float* const*, int, bool) override { return false; }

 private:
  mppi::SettingMgr* _mgr = nullptr;
  mppi::BusInfo* _bus = nullptr;
  mppi::NormalizedParamInterface* _param = nullptr;
};

// A client that keeps one text entry and records what it was asked.
class TextClient : public basic::SettingClientInterface {
 public:
  TextClient(std::string key, std::string value) : key(std::move(key)), value(std::move(value)) {}
  std::string key;
  std::string value;
  int result = 0;
  std::vector<std::string> calls;

  int save(basic::ConfKeyMulti& section) override {
    calls.push_back("save");
    section.set_key(basic::ConfKeyData(key, value));
    return result;
  }
  int load(basic::ConfKeyMulti& section) override {
    calls.push_back("load");
    if (section.has_key(key)) value = section.get_data_string(key);
    return result;
  }
};

class Settings : public FreshWorld {
 protected:
  void SetUp() override {
    FreshWorld::SetUp();
    folder = world() + "/files";
    std::filesystem::create_directories(folder);
  }

  std::string file(const std::string& name) const { return folder + "/" + name; }

  void write_raw(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary | std::ios::trunc) << bytes;
  }

  std::string read_raw(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::vector<std::string> folder_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
  }

  std::string folder;
};

// The writer turns each LF into CRLF and adds no final line break. The reader turns CRLF back into
// LF, keeps a lone CR, leaves an empty file empty and ends any non-empty text with one LF.
TEST_F(Settings, TextFiles) {
  using basic::SettingMgrInterface;
  ASSERT_EQ(SettingMgrInterface::write_text_file("a =\n{\n   b = 1\n}", file("x.cfg.txt")), 0);
  EXPECT_EQ(read_raw("x.cfg.txt"), "a =\r\n{\r\n   b = 1\r\n}");
  // By this point the folder holds only the target file, so the write leaves no temporary file
  // beside it.
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"x.cfg.txt"}) << "no temporary file stays";

  std::string text = "old";
  ASSERT_EQ(SettingMgrInterface::read_text_file(text, file("x.cfg.txt")), 0);
  EXPECT_EQ(text, "a =\n{\n   b = 1\n}\n");
  write_raw("lf.txt", "one\ntwo\n\n");
  ASSERT_EQ(SettingMgrInterface::read_text_file(text, file("lf.txt")), 0);
  EXPECT_EQ(text, "one\ntwo\n\n");
  write_raw("empty.txt", "");
  ASSERT_EQ(SettingMgrInterface::read_text_file(text, file("empty.txt")), 0);
  EXPECT_EQ(text, "");
  write_raw("cr.txt", "a\rb\r\n");
  ASSERT_EQ(SettingMgrInterface::read_text_file(text, file("cr.txt")), 0);
  EXPECT_EQ(text, "a\rb\n");

  // Windows paths of the emulated world work as well as the host's own.
  std::string windows_path = "Z:" + folder + "\\x.cfg.txt";
  // All slashes become backslashes. With the "Z:" drive prefix, the host folder is reached through
  // its Windows form.
  for (char& c : windows_path) c = c == '/' ? '\\' : c;
  ASSERT_EQ(SettingMgrInterface::read_text_file(text, windows_path), 0);

  // The read codes are -1020 for a path that is missing or is a folder, and -1019 for a file that
  // opens but cannot be read. The write code is -1018 when the file cannot be created, either
  // because its folder is missing or a folder has the target's name.
  EXPECT_EQ(SettingMgrInterface::read_text_file(text, file("missing.cfg.txt")), -1020);
  EXPECT_EQ(SettingMgrInterface::read_text_file(text, folder), -1020);
  EXPECT_EQ(SettingMgrInterface::read_text_file(text, "/proc/self/mem"), -1019);
  EXPECT_EQ(SettingMgrInterface::write_text_file("x", folder + "/no/such/folder/x.cfg.txt"), -1018);
  EXPECT_EQ(SettingMgrInterface::write_text_file("x", folder), -1018) << "a folder in the way";
  // None of the failed calls above touched the file written at the start.
  EXPECT_EQ(read_raw("x.cfg.txt"), "a =\r\n{\r\n   b = 1\r\n}");

  // A write that fails half-way leaves the previous file whole and no temporary file.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Ignoring SIGXFSZ makes an over-limit write fail with an error instead of killing the child.
    // The 8-byte limit is far below the 100000 bytes written.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {8, 8};
    setrlimit(RLIMIT_FSIZE, &limit);
    // An exit status cannot carry a negative code, so the result is mapped: -1017 becomes -(-1017)
    // - 1000 = 17. _exit skips the test framework's exit handlers in the child.
    _exit(-SettingMgrInterface::write_text_file(std::string(100000, 'x'), file("x.cfg.txt")) - 1000);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 17) << "-1017";
  EXPECT_EQ(read_raw("x.cfg.txt"), "a =\r\n{\r\n   b = 1\r\n}");
  // Four entries are x.cfg.txt, lf.txt, empty.txt and cr.txt, so the interrupted write left no
  // temporary file.
  EXPECT_EQ(folder_entries().size(), 4u);
}

TEST_F(Settings, ClientList) {
  mppi::SettingMgr mgr;
  TextClient a("a", "1"), b("b", "2");
  // find_client gives the client's position in the list, or -1 when it is absent.
  EXPECT_EQ(mgr.find_client(a), -1);
  EXPECT_EQ(mgr.add_client(a), 0);
  EXPECT_EQ(mgr.add_client(b), 0);
  // Adding a client that is already listed is refused with -1023, and the list keeps its single
  // entry.
  EXPECT_EQ(mgr.add_client(a), -1023);
  // b is at position 1 because clients keep the order in which they were added.
  EXPECT_EQ(mgr.find_client(b), 1);
  InfoDsp dsp;
  ASSERT_EQ(mgr.init(dsp), 0);
  ASSERT_EQ(mgr.save(file("c.cfg.txt")), 0);
  EXPECT_EQ(a.calls, (std::vector<std::string>{"save", "save"}));
  ASSERT_EQ(mgr.load(file("c.cfg.txt")), 0);
  EXPECT_EQ(a.calls.size(), 4u);
  EXPECT_EQ(mgr.remove_client(a), -1021);
  EXPECT_EQ(mgr.remove_client(a), 0);
  EXPECT_EQ(mgr.remove_client(a), -1022);
  // clear_clients empties the list, so the later lookup finds nothing.
  EXPECT_EQ(mgr.clear_clients(), 0);
  EXPECT_EQ(mgr.find_client(b), -1);
}

TEST_F(Settings, SectionOfThePlugin) {
  InfoDsp dsp;
  mppi::SettingMgr mgr;
  // Without init the section name is empty, so save gives -1015 and creates no file.
  EXPECT_EQ(mgr.save(file("early.cfg.txt")), -1015) << "before init the section has no name";
  EXPECT_TRUE(folder_entries().empty());
  ASSERT_EQ(mgr.init(dsp), 0);
  // The section name is the DSP's plugin_name followed by "_config_section". The version text
  // shows the plugin_version number with two decimals, so 1.6 gives "1.60".
  EXPECT_EQ(mgr.get_section_name(), "Velbrin_config_section");
  EXPECT_EQ(mgr.get_version_text(), "1.60");

  TextClient midi("midi_port", "Loop Port"), order("order", "0_Cutoff_Freq");
  mgr.add_client(midi);
  mgr.add_client(order);
  ASSERT_EQ(mgr.save(file("mine.cfg.txt")), 0);
  // The version line comes first, then each client's entry in the order added. A value with a
  // space is quoted, indentation is three spaces, and the text ends without a final line break.
  EXPECT_EQ(read_raw("mine.cfg.txt"),
            "Velbrin_config_section =\r\n{\r\n   version = 1.60\r\n   midi_port = \"Loop Port\"\r\n"
            "   order = 0_Cutoff_Freq\r\n}");

  // Both values are overwritten so that the assertions below can only pass if load restored them
  // from the file.
  midi.value = order.value = "changed";
  ASSERT_EQ(mgr.load(file("mine.cfg.txt")), 0);
  EXPECT_EQ(midi.value, "Loop Port");
  EXPECT_EQ(order.value, "0_Cutoff_Freq");

  // Another version loads as long as the section matches; other entries are ignored.
  write_raw("old.cfg.txt", "Velbrin_config_section =\r\n{\r\n   version = 1.40\r\n   unknown = x\r\n   order = o\r\n}\r\n");
  // A section whose version differs from the plug-in's still loads. The unknown entry is ignored,
  // and only keys that some client asks for are read.
  EXPECT_EQ(mgr.load(file("old.cfg.txt")), 0);
  EXPECT_EQ(order.value, "o");

  // Another plug-in's file: no client runs.
  midi.calls.clear();
  write_raw("other.cfg.txt", "Other_config_section =\n{\n   order = z\n}\n");
  // A file whose only section belongs to another plug-in gives -3071 before any client is called.
  EXPECT_EQ(mgr.load(file("other.cfg.txt")), -3071);
  EXPECT_TRUE(midi.calls.empty());
  EXPECT_EQ(order.value, "o");

  // An empty section: every client runs and keeps its state.
  write_raw("empty.cfg.txt", "Velbrin_config_section = { }");
  // Each client's load runs, but with its key absent the client leaves its value as it was.
  EXPECT_EQ(mgr.load(file("empty.cfg.txt")), 0);
  EXPECT_EQ(midi.calls, std::vector<std::string>{"load"});
  EXPECT_EQ(order.value, "o");
  // A manager with no clients writes a section holding only the version, and that file loads back
  // with result 0.
  mppi::SettingMgr empty_writer;
  ASSERT_EQ(empty_writer.init(dsp), 0);
  ASSERT_EQ(empty_writer.save(file("written_empty.cfg.txt")), 0);
  EXPECT_EQ(empty_writer.load(file("written_empty.cfg.txt")), 0);

  // The first failing client stops the sequence, and its code is the result.
  midi.result = -7;
  midi.calls.clear();
  order.calls.clear();
  EXPECT_EQ(mgr.load(file("mine.cfg.txt")), -7);
  EXPECT_TRUE(order.calls.empty());
  EXPECT_EQ(mgr.save(file("failed.cfg.txt")), -7);
  EXPECT_TRUE(order.calls.empty());
  EXPECT_FALSE(std::filesystem::exists(file("failed.cfg.txt")));

  InfoDsp other;
  // The space and hyphen in the plug-in name both become underscores in the section name. A
  // version of 1.4 is shown as "1.40".
  other.info_str["plugin_name"] = "My Synth-2";
  other.version = 1.4;
  mppi::SettingMgr other_mgr;
  other_mgr.init(other);
  EXPECT_EQ(other_mgr.get_section_name(), "My_Synth_2_config_section");
  EXPECT_EQ(other_mgr.get_version_text(), "1.40");
  // deinit clears the section name.
  other_mgr.deinit();
  EXPECT_EQ(other_mgr.get_section_name(), "");
  EXPECT_FALSE(other_mgr.has_autoload());
}

// A text that does not read cleanly is refused whole: no client sees any of it.
TEST_F(Settings, EveryLoadError) {
  InfoDsp dsp;
  mppi::SettingMgr mgr;
  mgr.init(dsp);
  TextClient client("k", "kept");
  mgr.add_client(client);
  struct Case {
    const char* text;
    int result;
  };
  const Case cases[] = {
      {"", -1024},
      {"// nothing but a comment\r\n", -1024},
      {"Velbrin_config_section = { k = x", -2044},
      {"Velbrin_config_section = { k = \"x }", -2044},
      {"} Velbrin_config_section = {", -2044},
      {"words only", -2039},
      {"Velbrin_config_section = { k = x }\r\nSecond = { k = y }", -2039},
      {"Velbrin_config_section = { k = x l \"{\" }", -2043},
      {"Velbrin_config_section = { k = x l = }", -2043},
      {"Velbrin_config_section = { k = { a \"{\" \"{\" } }", -2041},
      {"Velbrin_config_section = \"{\"", -2042},
      {"Velbrin_config_section = text", -1016},
      {"Velbrin_config_section = { a b }", -1016},
  };
  for (const Case& c : cases) {
    write_raw("bad.cfg.txt", c.text);
    // Calls are cleared each time so that any load call from the current case shows up.
    client.calls.clear();
    EXPECT_EQ(mgr.load(file("bad.cfg.txt")), c.result) << c.text;
    EXPECT_TRUE(client.calls.empty()) << c.text;
    EXPECT_EQ(client.value, "kept") << c.text;
  }
  // The value is nested 1000 braces deep, and the load refuses it with -2049 instead of
  // descending.
  std::string deep = "Velbrin_config_section = { k = ";
  for (int i = 0; i < 1000; ++i) deep += "{ ";
  deep += std::string(1000, '}') + " }";
  write_raw("deep.cfg.txt", deep);
  EXPECT_EQ(mgr.load(file("deep.cfg.txt")), -2049);
  EXPECT_EQ(mgr.load(file("missing.cfg.txt")), -1020);
  EXPECT_EQ(mgr.load(folder), -1020);

  // A slash inside a key makes load throw rather than return a code. The throw happens before any
  // client is called.
  write_raw("slash.cfg.txt", "Velbrin_config_section = { a/b = x }");
  EXPECT_THROW(mgr.load(file("slash.cfg.txt")), std::runtime_error);
  EXPECT_TRUE(client.calls.empty());
}

class Autoload : public Settings {
 protected:
  // Each autoload test starts with an initialised manager and one client whose value is "default".
  void SetUp() override {
    Settings::SetUp();
    mgr.init(dsp);
    mgr.add_client(client);
  }

  // registry_value reads one value from the maker/plug-in/Autoload list. Its value string stays
  // empty when get_value finds nothing.
  std::string registry_value(const char* name) {
    sys::PersistentKeyList list("Tarvel/Velbrin/Autoload", false);
    std::string value;
    list.get_value(name, value);
    return value;
  }

  InfoDsp dsp;
  mppi::SettingMgr mgr;
  TextClient client{"k", "default"};
};

TEST_F(Autoload, FlagAndLatestFile) {
  mppi::SettingAutoload& autoload = mgr.use_autoload();
  // In a fresh world the flag is off and no latest file is stored. The out-parameter form of the
  // getter then returns 1 and empties its argument.
  EXPECT_FALSE(autoload.get_autoload_flag());
  EXPECT_FALSE(autoload.has_latest_config_file());
  std::string latest = "previous";
  EXPECT_EQ(autoload.get_latest_config_file(latest), 1);
  EXPECT_EQ(latest, "");

  // Each toggle stores the flag in the registry as the text "1" or "0".
  EXPECT_EQ(autoload.set_autoload_flag(!autoload.get_autoload_flag()), 0);
  EXPECT_EQ(registry_value("LatestConfigAutoload"), "1");
  EXPECT_TRUE(autoload.get_autoload_flag());
  EXPECT_EQ(autoload.set_autoload_flag(!autoload.get_autoload_flag()), 0);
  EXPECT_EQ(registry_value("LatestConfigAutoload"), "0");
  EXPECT_FALSE(autoload.get_autoload_flag());

  const std::string path = file("mine.cfg.txt");
  EXPECT_EQ(autoload.set_latest_config_file(path), 0);
  EXPECT_EQ(registry_value("LatestConfigFile"), path);
  EXPECT_EQ(autoload.get_latest_config_file(), path);
  EXPECT_TRUE(autoload.has_latest_config_file());

  // A path longer than the registry list takes is refused, and the previous one stays.
  EXPECT_EQ(autoload.set_latest_config_file(std::string(1100, 'p')), -1);
  EXPECT_EQ(autoload.get_latest_config_file(), path);

  // The values live under the current user's software key, maker and plug-in.
  HKEY key = nullptr;
  // The values are read back through the Win32 API under HKEY_CURRENT_USER. This checks the key
  // path and that the path is stored as a REG_SZ string.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tarvel\\Velbrin\\Autoload", 0, KEY_READ, &key), ERROR_SUCCESS);
  char buffer[1024];
  DWORD size = sizeof(buffer);
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueExA(key, "LatestConfigFile", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::string(buffer), path);

  // A registry that cannot be written: the setters answer -1, the getters nothing.
  win32test::inject_failure("RegCreateKeyExA", ERROR_ACCESS_DENIED, 3);
  EXPECT_EQ(autoload.set_autoload_flag(true), -1);
  EXPECT_FALSE(autoload.get_autoload_flag());
  EXPECT_EQ(autoload.get_latest_config_file(), "");
}

TEST_F(Autoload, LoadsTheLatestFileWhenAsked) {
  mppi::SettingAutoload& autoload = mgr.use_autoload();
  client.value = "from file";
  ASSERT_EQ(mgr.save(file("mine.cfg.txt")), 0);
  ASSERT_EQ(autoload.set_latest_config_file(file("mine.cfg.txt")), 0);

  struct Case {
    // A null flag leaves no flag value in the registry, which is the state of a fresh world.
    const char* flag;  // null: no value
    bool loads;
  };
  // Per this table, a missing value, "0", "" and "0yes" do not load, while "1" and "yes" do.
  const Case cases[] = {{nullptr, false}, {"0", false}, {"", false}, {"0yes", false}, {"1", true}, {"yes", true}};
  for (const Case& c : cases) {
    if (c.flag != nullptr) {
      // Passing true lets this list write a value directly, bypassing the setter, so texts the
      // setter never produces can be tested.
      sys::PersistentKeyList list("Tarvel/Velbrin/Autoload", true);
      ASSERT_EQ(list.set_value("LatestConfigAutoload", c.flag), 0);
    }
    client.value = "default";
    // The result is 0 whether or not the file was loaded; only the client's value shows which
    // happened.
    EXPECT_EQ(autoload.load_latest_if_enabled(), 0) << (c.flag ? c.flag : "(none)");
    EXPECT_EQ(client.value, c.loads ? "from file" : "default") << (c.flag ? c.flag : "(none)");
  }
}

TEST_F(Autoload, AFileThatCannotBeLoadedIsSkipped) {
  mppi::SettingAutoload& autoload = mgr.use_autoload();
  ASSERT_EQ(autoload.set_autoload_flag(true), 0);
  // With the flag set but no latest file stored, there is nothing to load and the result is 0.
  EXPECT_EQ(autoload.load_latest_if_enabled(), 0) << "no latest file: nothing to do";

  std::vector<std::string> debug;
  win32test::set_debug_sink([&debug](const std::string& text) { debug.push_back(text); });
  autoload.set_latest_config_file(file("deleted.cfg.txt"));
  // A load failure is returned as is: -1020 for a deleted file and -2044 for an unclosed section.
  // A key that makes load throw is turned into kErrException instead of escaping.
  EXPECT_EQ(autoload.load_latest_if_enabled(), -1020);
  write_raw("broken.cfg.txt", "Velbrin_config_section = { k = oops");
  autoload.set_latest_config_file(file("broken.cfg.txt"));
  EXPECT_EQ(autoload.load_latest_if_enabled(), -2044);
  write_raw("slash.cfg.txt", "Velbrin_config_section = { k\\x = oops }");
  autoload.set_latest_config_file(file("slash.cfg.txt"));
  EXPECT_EQ(autoload.load_latest_if_enabled(), mppi::SettingAutoload::kErrException);
  win32test::set_debug_sink(nullptr);
  EXPECT_EQ(client.value, "default");
  EXPECT_TRUE(autoload.get_autoload_flag()) << "the flag stays for the user to change";
  // Each of the three failures writes one debug message, and the first names the file that could
  // not be read.
  ASSERT_EQ(debug.size(), 3u);
  EXPECT_NE(debug[0].find("deleted.cfg.txt"), std::string::npos) << debug[0];
}

}  // namespace
