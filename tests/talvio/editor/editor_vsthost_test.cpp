// The built plug-in's editor through the vsthost command, headless: fields
// opened and left without typing send the host nothing; a drag is reported
// once its gesture has ended; the preset bar's file dialogs, without a
// display, never start a graphical chooser.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "shell_quote.h"
namespace {

// What the command printed (both streams); its exit status in *status.
std::string run(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  *status = pclose(pipe);
  return out;
}

std::string editor_command(const std::string& gestures) {
  return testsupport::shell_quote(VSTHOST_PATH) + " editor " + testsupport::shell_quote(VELBRIN_PLUGIN_PATH) +
         " --png " + testsupport::shell_quote(std::string(OUTPUT_DIR) + "/talvio_vsthost_gestures.png") + " " + gestures +
         " </dev/null";
}

// The text after "vsthost: edits:" up to the line's end.
std::string edits_line(const std::string& out) {
  const std::string key = "vsthost: edits:";
  const size_t at = out.find(key);
  if (at == std::string::npos) return "(none printed)";
  const size_t end = out.find('\n', at);
  std::string edits = out.substr(at + key.size(), end - at - key.size());
  while (!edits.empty() && edits.front() == ' ') edits.erase(0, 1);
  return edits;
}

TEST(EditorThroughVsthost, TwoFieldsClickedWithoutTypingChangeNothing) {
  int status = 0;
  const std::string out = run(editor_command("--click 144,273 --click 40,212"), &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(edits_line(out), "") << out;
  EXPECT_EQ(out.find("parameter"), std::string::npos) << out;
}

TEST(EditorThroughVsthost, ADragIsReportedOnceItsGestureEnded) {
  int status = 0;
  const std::string out = run(editor_command("--drag 150,213,150,173"), &status);
  ASSERT_EQ(status, 0) << out;
  const std::string edits = edits_line(out);
  ASSERT_GE(edits.size(), 2u) << out;
  EXPECT_EQ(edits.substr(0, 2), "B0") << out;
  EXPECT_EQ(edits.substr(edits.size() - 2), "E0") << "the host heard the end: " << out;
  EXPECT_NE(out.find("vsthost: parameter 0"), std::string::npos) << out;
}

TEST(EditorThroughVsthost, WithoutADisplayTheBankDialogsStartNoChooser) {
  // A stand-in chooser that leaves a mark when something starts it.
  const std::string bin = std::string(OUTPUT_DIR) + "/talvio_fake_chooser";
  mkdir(bin.c_str(), 0755);
  const std::string mark = bin + "/started";
  std::remove(mark.c_str());
  {
    std::ofstream script(bin + "/zenity");
    script << "#!/bin/sh\ntouch '" << mark << "'\nexit 1\n";
  }
  chmod((bin + "/zenity").c_str(), 0755);
  int status = 0;
  // The bank's Load and Save buttons.
  const std::string out =
      run("env -u DISPLAY PATH='" + bin + ":/usr/bin:/bin' " + editor_command("--click 80,33 --click 200,33"), &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(access(mark.c_str(), F_OK), 0) << "a chooser was started: " << out;
}

}  // namespace
