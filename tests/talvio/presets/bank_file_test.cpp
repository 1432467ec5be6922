// LOAD and SAVE of the preset bar: bank files through the file-dialog
// responder, the Conflict box before a file is replaced (Cancel leaves it
// byte for byte), and the Error box of a bank that does not fit.
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "mppi/BankFile.h"
#include "mppi/BankManager.h"
#include "preset_test_util.h"

namespace editor_test {
namespace {

using namespace preset_test;

// Each test starts with no recorded file-dialog or message-box requests, because they are cleared
// after the editor fixture is set up, so the counts checked below come only from the test's own
// presses.
class BankFiles : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    win32test::clear_dialog_requests();
  }
  // The responders are reset before the base teardown, so an answer set in one test never reaches
  // the next.
  void TearDown() override {
    win32test::set_file_dialog_responder(nullptr);
    win32test::set_message_box_responder(nullptr);
    EditorTest::TearDown();
  }
  mppi::PresetManager& presets() { return gui->use_preset_part().use_presets(); }
  const mppi::BankManager& bank() { return presets().use_bank(); }
  // The 400 ms run after the click lets the editor handle it, including any dialog it opens,
  // before the test reads the recorded requests.
  void press(POINT p) {
    click(p);
    run_ms(400);
  }
  win32test::DialogRecording recording;
};

// Save asks only through the file dialog, with one filter, when the target is new; load then
// restores program 1 from the file.
TEST_F(BankFiles, SaveThenLoadRoundTrips) {
  ASSERT_TRUE(open());
  const std::string dir = make_folder("banks_round_trip");
  const std::string path = win_path(dir + "/mine.pbk");
  choose(path);
  press(save_button());
  ASSERT_EQ(win32test::file_dialog_requests().size(), 1u);
  const win32test::FileDialogRequest save = win32test::file_dialog_requests()[0];
  EXPECT_TRUE(save.save);
  EXPECT_EQ(save.title, "Save preset bank");
  ASSERT_EQ(save.filters.size(), 1u);
  EXPECT_EQ(save.filters[0].first, "Tarvel plug-in preset bank (*.pbk)");
  EXPECT_EQ(save.filters[0].second, "*.pbk");
  EXPECT_TRUE(win32test::message_box_requests().empty()) << "a new file is written without asking";
  const std::string written = read_file(dir + "/mine.pbk");
  ASSERT_GE(written.size(), 8u);
  EXPECT_EQ(written.substr(0, 4), "TVPB");

  // Memory 2 changes, then the file brings the factory's back.
  click(store_switch());
  run_ms(400);
  press(memory(2));
  ASSERT_STRNE(bank().use_program(1).get_name(), "Warm Formant");
  press(load_button());
  ASSERT_EQ(win32test::file_dialog_requests().size(), 2u);
  EXPECT_FALSE(win32test::file_dialog_requests()[1].save);
  EXPECT_EQ(win32test::file_dialog_requests()[1].title, "Load preset bank");
  EXPECT_TRUE(win32test::message_box_requests().empty());
  EXPECT_STREQ(bank().use_program(1).get_name(), "Warm Formant");
  EXPECT_FLOAT_EQ(bank().use_program(1)[1], 0.451545f);
}

// The Conflict box appears only because the file exists; its answer decides whether the save goes
// on.
TEST_F(BankFiles, ConflictBoxAsksAndCancelLeavesTheFile) {
  ASSERT_TRUE(open());
  const std::string dir = make_folder("banks_conflict");
  const std::string file = dir + "/taken.pbk";
  const std::string old_bytes = "These bytes are not a bank, and must stay as they are.";
  write_file(file, old_bytes);
  const std::string path = win_path(file);
  choose(path);
  // The answer is set before the press, since the box is raised while the press is still running.
  answer_boxes(IDCANCEL);
  press(save_button());
  ASSERT_EQ(win32test::message_box_requests().size(), 1u);
  const win32test::MessageBoxRequest box = win32test::message_box_requests()[0];
  EXPECT_EQ(box.title, "Conflict");
  EXPECT_EQ(box.text, path + "\nalready exists. Overwrite ?");
  EXPECT_EQ(box.style & MB_TYPEMASK, UINT(MB_OKCANCEL));
  EXPECT_EQ(win32test::message_box_default_answer(box.style), IDCANCEL) << "Cancel is the default";
  EXPECT_EQ(read_file(file), old_bytes) << "byte for byte";

  // With OK the same save goes through: a second box is recorded and the file now reads back as
  // the full eight-program bank.
  answer_boxes(IDOK);
  press(save_button());
  EXPECT_EQ(win32test::message_box_requests().size(), 2u);
  mppi::BankManager back;
  EXPECT_EQ(mppi::read_bank_file(path.c_str(), back, nullptr, false), 0);
  EXPECT_EQ(back.get_nbr_programs(), 8);
  EXPECT_STREQ(back.use_program(7).get_name(), "Bright Lattice");
}

// Each failing load shows exactly one Error box naming the path and code, and the eight memories
// stay as they were.
TEST_F(BankFiles, LoadErrorsShowTheErrorBoxAndKeepTheMemories) {
  ASSERT_TRUE(open());
  const std::string dir = make_folder("banks_errors");
  // A bank of three programs: strict reading wants the eight memories.
  mppi::BankManager three(3);
  // Every program gets its eight parameters, so only the program count makes the strict read fail.
  for (int i = 0; i < 3; ++i) three.use_program(i).set_nbr_param(8);
  const std::string small = win_path(dir + "/three.pbk");
  ASSERT_EQ(mppi::write_bank_file(small.c_str(), three), 0);
  write_file(dir + "/junk.pbk", "JUNKJUNKJUNK");
  answer_boxes(IDOK);
  const struct {
    std::string path;
    int code;
  } cases[] = {{small, -1011}, {win_path(dir + "/junk.pbk"), -1010}, {win_path(dir + "/missing.pbk"), -1002}};
  for (const auto& c : cases) {
    // Cleared per case, so the single-box check counts only this load.
    win32test::clear_dialog_requests();
    choose(c.path);
    press(load_button());
    ASSERT_EQ(win32test::message_box_requests().size(), 1u) << c.path;
    const win32test::MessageBoxRequest box = win32test::message_box_requests()[0];
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, "Can't load bank file\n" + c.path + "\n\nCode " + std::to_string(c.code));
    EXPECT_EQ(box.style & MB_TYPEMASK, UINT(MB_OK));
    EXPECT_STREQ(bank().use_program(0).get_name(), "Bank Init");
    EXPECT_EQ(bank().get_nbr_programs(), 8);
  }

  // A cancelled dialog is silent.
  win32test::clear_dialog_requests();
  // An empty choice acts as a cancelled dialog: each press still records a dialog request, but
  // nothing is read or written and no box follows.
  choose("");
  press(load_button());
  press(save_button());
  EXPECT_EQ(win32test::file_dialog_requests().size(), 2u);
  EXPECT_TRUE(win32test::message_box_requests().empty());
}

}  // namespace
}  // namespace editor_test
