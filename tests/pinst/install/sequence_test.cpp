// Installs run by scripts through nuv.inst: the recycle phase, the files
// written from resources with their rights, weighted progress, and the
// failures that spare the other files.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngineListener.h"
#include "hang_limit.h"
#include "install_test_util.h"
#include "win32_testing.h"

namespace {

namespace fs = std::filesystem;
using install_test::mode_of;
using install_test::read_file;
using pinst_test::drive_c;
using pinst_test::write_file;

constexpr int kBigSize = 600000;
const std::string kReadme = "Release notes of the test payload.\nSecond line.\n";

// A window and its progress bar, so that progress posts reach a widget.
const char* kBar =
    "nuv.gui.create_window({width: 10, height: 10});"
    "nuv.gui.create_progress({x: 0, y: 0, width: 10, height: 2,"
    "  sprung: {path: 'rsrc://bar', x: 0, y: 0, width: 1, height: 1}});"
    "nuv.gui.synchronize();";

std::string describe(const std::string& pack, const std::string& path, const std::string& rsrc,
                     const std::string& rc_id, const std::string& rights, int weight) {
  return "nuv.inst.describe({pack: '" + pack + "', path: '" + path + "', rsrc: '" + rsrc + "', rc_id: '" + rc_id +
         "', rights: '" + rights + "', weight: " + std::to_string(weight) + "});";
}

// The script's "V8: " lines.
std::vector<std::string> printed(pinst_test::LogCapture& log) { return log.starting_with("V8: "); }

std::vector<float> progress_values(pinst_test::FakeGui& gui) {
  std::vector<float> values;
  auto bar = gui.find("progress", "rsrc://bar");
  if (!bar) return values;
  for (const std::string& call : bar->calls)
    if (call.rfind("set_value ", 0) == 0) values.push_back(std::stof(call.substr(10)));
  return values;
}

// Every case starts from an empty world and no injected failure: one process
// runs them all, and a file an earlier case left in a folder or in the trash
// would be counted, or would take a recycled item's name.
class InstallSequence : public testing::Test {
 protected:
  void SetUp() override {
    win32test::clear_injected_failures();
    install_test::empty_world();
  }
  void TearDown() override {
    win32test::clear_injected_failures();
    install_test::empty_world();
  }
};

TEST_F(InstallSequence, RecyclesThenWritesEveryFileWithItsRightsAndProgress) {
  write_file(drive_c() / "VST" / "Old.so", "old plug-in");
  write_file(drive_c() / "VST" / "big.bin", "an older big file");
  pinst_test::FakeGui gui;
  pinst_test::LogCapture log;
  const std::string script =
      std::string(kBar) + "nuv.inst.substitute({pattern: '!plugin_path!', replacement: 'C:\\\\VST'});" +
      "nuv.inst.trash({pack: 'common', path: '!plugin_path!\\\\Old.so'});" +
      "nuv.inst.trash({pack: 'common', path: '!plugin_path!\\\\Never.so'});" +
      describe("common", "!plugin_path!\\\\big.bin", "big", "ID_BIG", "rx", kBigSize + 10000) +
      describe("common", "!plugin_path!\\\\docs\\\\deep\\\\readme.txt", "readme", "Id_readme", "r",
               static_cast<int>(kReadme.size()) + 10000) +
      "var r = nuv.inst.install(['common', 'undescribed']);"
      "nuv.gui.synchronize();"
      "nuv.console.log(r === null ? 'ok' : r);"
      // Consumed: a second install of the pack writes nothing more.
      "nuv.console.log(nuv.inst.install(['common']) === null ? 'ok' : 'failed');";
  auto run = install_test::run_script(gui, script);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(printed(log), (std::vector<std::string>{"V8: ok", "V8: ok"}));

  std::string big;
  for (int i = 0; i < kBigSize / 16; ++i) big += "0123456789abcdef";
  EXPECT_EQ(read_file(drive_c() / "VST" / "big.bin"), big);
  EXPECT_EQ(read_file(drive_c() / "VST" / "docs" / "deep" / "readme.txt"), kReadme);
  // "rx" on data: read for all, and no execute (that goes to programs only).
  EXPECT_EQ(mode_of(drive_c() / "VST" / "big.bin"), 0644u);
  EXPECT_EQ(mode_of(drive_c() / "VST" / "docs" / "deep" / "readme.txt"), 0644u);
  EXPECT_FALSE(fs::exists(drive_c() / "VST" / "Old.so"));
  EXPECT_EQ(read_file(install_test::trash_folder() / "files" / "Old.so"), "old plug-in");
  EXPECT_TRUE(log.has_part("does not exists"));
  // The replaced file was overwritten in place, not recycled.
  EXPECT_FALSE(fs::exists(install_test::trash_folder() / "files" / "big.bin"));

  // Three chunks and the end of the big file, one chunk and the end of the readme.
  const std::vector<float> values = progress_values(gui);
  ASSERT_EQ(values.size(), 6u);
  for (size_t i = 1; i < values.size(); ++i) EXPECT_LE(values[i - 1], values[i]);
  auto bar = gui.find("progress", "rsrc://bar");
  EXPECT_EQ(bar->value, 1.0f);
  // Nothing is left in the temporary folder.
  const fs::path temp = drive_c() / "Users" / "user" / "AppData" / "Local" / "Temp";
  if (fs::exists(temp)) {
    EXPECT_TRUE(fs::is_empty(temp));
  }
}

TEST_F(InstallSequence, AMissingResourceFailsItsFileOnly) {
  write_file(drive_c() / "VST" / "gone.bin", "kept");
  pinst_test::FakeGui gui;
  pinst_test::LogCapture log;
  const std::string script =
      std::string(kBar) + describe("funky", "C:\\\\VST\\\\gone.bin", "missing one", "Id_none", "r", 20000) +
      describe("funky", "C:\\\\VST\\\\readme.txt", "readme", "Id_readme", "r", 30000) +
      "var r = nuv.inst.install(['funky']);"
      "nuv.gui.synchronize();"
      "nuv.console.log(r);";
  auto run = install_test::run_script(gui, script);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(printed(log), (std::vector<std::string>{"V8: Installation failed"}));
  EXPECT_TRUE(log.has("resource missing one - Id_none not found"));
  EXPECT_EQ(read_file(drive_c() / "VST" / "gone.bin"), "kept");
  EXPECT_EQ(read_file(drive_c() / "VST" / "readme.txt"), kReadme);
  const std::vector<float> values = progress_values(gui);
  ASSERT_EQ(values.size(), 3u);  // the failed file's end, the readme's chunk and end
  EXPECT_NEAR(values[0], 0.4f, 0.001f);
  EXPECT_EQ(gui.find("progress", "rsrc://bar")->value, 1.0f);
}

TEST_F(InstallSequence, WeightlessPacksAndFailedTargets) {
  write_file(drive_c() / "blocker", "a file where a folder should be");
  pinst_test::FakeGui gui;
  pinst_test::LogCapture log;
  const std::string script =
      std::string(kBar) + describe("zero", "C:\\\\w\\\\readme.txt", "readme", "Id_readme", "r", 0) +
      describe("bad", "C:\\\\blocker\\\\readme.txt", "readme", "Id_readme", "r", 5) +
      describe("bad", "!WIN@[]!\\\\readme.txt", "readme", "Id_readme", "r", 5) +
      "nuv.console.log(nuv.inst.install(['zero']) === null ? 'ok' : 'failed');"
      "nuv.console.log(nuv.inst.install(['bad']) === null ? 'ok' : 'failed');"
      "nuv.gui.synchronize();";
  auto run = install_test::run_script(gui, script);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(printed(log), (std::vector<std::string>{"V8: ok", "V8: failed"}));
  EXPECT_EQ(read_file(drive_c() / "w" / "readme.txt"), kReadme);
  EXPECT_TRUE(log.has_part("\\blocker\\readme.txt failed with error -2957"));
  EXPECT_EQ(read_file(drive_c() / "blocker"), "a file where a folder should be");
  // A total weight of 0 keeps the bar at 0 instead of dividing by it.
  const std::vector<float> values = progress_values(gui);
  ASSERT_GE(values.size(), 2u);
  EXPECT_EQ(values[0], 0.0f);
  EXPECT_EQ(values.back(), 1.0f);
}

}  // namespace

namespace {

// A recycled item that the install also writes is replaced in one step: the
// new file in its place, the old one whole in the trash with its info file;
// on one file system and with the move across file systems. An item whose
// new file cannot be written is neither recycled nor replaced.
TEST_F(InstallSequence, ARecycledTargetIsReplacedAndNeverMissing) {
  for (const bool across : {false, true}) {
    SCOPED_TRACE(across ? "across file systems" : "on one file system");
    win32test::clear_injected_failures();
    if (across) win32test::inject_failure("MoveFileExW.cross_device", 17, 1000);
    fs::remove_all(install_test::trash_folder());
    write_file(drive_c() / "VST" / "plug.so", "old plug-in");
    write_file(drive_c() / "VST" / "kept.so", "old kept");
    pinst_test::FakeGui gui;
    pinst_test::LogCapture log;
    const std::string script =
        std::string(kBar) + "nuv.inst.substitute({pattern: '!plugin_path!', replacement: 'C:\\\\VST'});" +
        "nuv.inst.trash({pack: 'p', path: 'C:/VST/plug.so'});" +
        "nuv.inst.trash({pack: 'p', path: '!plugin_path!\\\\kept.so'});" +
        describe("p", "!plugin_path!\\\\plug.so", "readme", "Id_readme", "rx", 100) +
        describe("p", "!plugin_path!\\\\kept.so", "missing", "Id_none", "rx", 100) +
        "var r = nuv.inst.install(['p']); nuv.gui.synchronize(); nuv.console.log(r);";
    auto run = install_test::run_script(gui, script);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(printed(log), (std::vector<std::string>{"V8: Installation failed"}));
    EXPECT_EQ(read_file(drive_c() / "VST" / "plug.so"), kReadme);
    EXPECT_EQ(read_file(install_test::trash_folder() / "files" / "plug.so"), "old plug-in");
    const std::string info = read_file(install_test::trash_folder() / "info" / "plug.so.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
    EXPECT_NE(info.find("/drive_c/VST/plug.so\nDeletionDate="), std::string::npos) << info;
    EXPECT_EQ(read_file(drive_c() / "VST" / "kept.so"), "old kept");
    EXPECT_FALSE(fs::exists(install_test::trash_folder() / "files" / "kept.so"));
    // Nothing staged is left beside them.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(drive_c() / "VST")) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 2u);
    fs::remove_all(drive_c() / "VST");
  }
  win32test::clear_injected_failures();
}

// Paces a canceller by the install's own progress: counts the progress
// posts of the round, and at the chosen one of a held round keeps the
// install there until the cancel has been made.
class ProgressPacer : public nuv::pinst::EngineListener {
 public:
  void on_synchronized(nuv::pinst::Engine&) override {}
  void on_signal_armed(nuv::pinst::Engine&) override {}
  void on_progress_posted(nuv::pinst::Engine&, float) override {
    std::unique_lock<std::mutex> lock(_mutex);
    ++_posted;
    _changed.notify_all();
    // Only a hang ends the hold: the install and the canceller wait for each other.
    if (_held && _posted == _step)
      _changed.wait_until(lock, testsupport::hang_deadline(), [this] { return _cancel_made; });
  }

  // Script thread, before the round's install: cancel at its `step`-th
  // progress post (0: at once; past its last: once it has ended).
  void begin(int step, bool held) {
    std::lock_guard<std::mutex> lock(_mutex);
    _step = step;
    _held = held;
    _posted = 0;
    _ended = false;
    _cancel_made = false;
  }
  void install_ended() { set(_ended); }
  // Canceller: waits for the step (or the install's end), then for the
  // install to go on from it once `cancel` has answered.
  void wait_for_step() {
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait_until(lock, testsupport::hang_deadline(), [this] { return _posted >= _step || _ended; });
  }
  void cancel_made() { set(_cancel_made); }
  int posted() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _posted;
  }

 private:
  void set(bool& flag) {
    std::lock_guard<std::mutex> lock(_mutex);
    flag = true;
    _changed.notify_all();
  }

  std::mutex _mutex;
  std::condition_variable _changed;
  int _step = 0;
  bool _held = false;
  int _posted = 0;
  bool _ended = false;
  bool _cancel_made = false;
};

// A cancel from another thread racing an install: accepted while the
// install runs, which then ends false with its log line; refused before it
// began or after it ended, when the install completes. Never lost. Round by
// round the canceller acts at each progress post of the install in turn,
// from at once to past its end: in a free round it races the install from
// that post on; in a held round the install waits there for the cancel, which
// is then always seen.
TEST_F(InstallSequence, ACancelRacingAnInstallIsSeenOrRefused) {
  // Three chunks and the end of the big file, one chunk and the end of the readme.
  constexpr int kPosts = 6;
  constexpr int kRaceRounds = 4 * (kPosts + 2);
  pinst_test::FakeGui gui;
  pinst_test::LogCapture log;
  ProgressPacer pacer;
  int accepted = 0, refused = 0;
  install_test::Run run;
  {
    pinst_test::GuiSession session(gui);
    nuv::pinst::Engine engine;
    session.serve(&engine);
    engine.set_listener(&pacer);
    run.finished = session.run_script([&] {
      nuv::pinst::InstallSequence& sequence = engine.use_install_sequence();
      for (int round = 0; round < kRaceRounds; ++round) {
        const int step = round % (kPosts + 2);
        const bool held = (round / (kPosts + 2)) % 2 == 1;
        sequence.describe("p", "C:\\race\\big.bin", "big", "ID_BIG", "r", kBigSize);
        sequence.describe("p", "C:\\race\\readme.txt", "readme", "Id_readme", "r", 100);
        pacer.begin(step, held);
        bool cancelled = false;
        std::thread canceller([&] {
          pacer.wait_for_step();
          cancelled = sequence.cancel();
          pacer.cancel_made();
        });
        const bool installed = sequence.install({"p"});
        pacer.install_ended();
        canceller.join();
        SCOPED_TRACE("round " + std::to_string(round) + ", at progress post " + std::to_string(step) +
                     (held ? ", held" : ", free"));
        if (cancelled) {
          ++accepted;
          EXPECT_FALSE(installed);
        } else {
          ++refused;
          EXPECT_TRUE(installed);
          EXPECT_EQ(pacer.posted(), kPosts);
        }
        // Held at a post, the install cannot have ended before the cancel;
        // waiting for its end, the cancel comes after it.
        if (held && step >= 1 && step <= kPosts) {
          EXPECT_TRUE(cancelled);
        }
        if (step > kPosts) {
          EXPECT_FALSE(cancelled);
        }
        fs::remove_all(drive_c() / "race");
      }
      // Closed: the next install is refused at once, and writes nothing.
      sequence.close();
      EXPECT_FALSE(sequence.cancel());
      sequence.describe("p", "C:\\race\\readme.txt", "readme", "Id_readme", "r", 100);
      EXPECT_FALSE(sequence.install({"p"}));
      EXPECT_FALSE(fs::exists(drive_c() / "race" / "readme.txt"));
    });
    engine.set_listener(nullptr);
  }
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(accepted + refused, kRaceRounds);
  RecordProperty("cancels_accepted", accepted);
  RecordProperty("cancels_refused", refused);
  EXPECT_EQ(static_cast<int>(log.starting_with("Installation cancelled by user").size()), accepted + 1);
}

}  // namespace
