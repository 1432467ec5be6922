// Helpers of the preset bar and setup menu tests: the bar's control points,
// files in a folder of the test's own under the world folder, the dialog
// and menu responders' records.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "win32_testing.h"
#include "win32_testing_dialogs.h"
#include "win32_testing_ui.h"

namespace preset_test {

// Window points of the preset bar (its origin is the window's).
inline POINT memory(int number) { return POINT{68 + 20 * (number - 1), 15}; }
inline POINT load_button() { return POINT{80, 33}; }
inline POINT save_button() { return POINT{200, 33}; }
inline POINT store_switch() { return POINT{232, 22}; }
inline POINT fade_field() { return POINT{168, 34}; }
inline POINT setup_button() { return POINT{276, 20}; }

// A fresh folder below the world folder; its path with '/' and as the
// plug-in sees it ("Z:" and backslashes).
inline std::string make_folder(const std::string& name) {
  const std::string dir = win32test::world_folder() + "/" + name;
  mkdir(dir.c_str(), 0755);
  return dir;
}
inline std::string win_path(const std::string& posix) {
  std::string out = "Z:";
  for (char c : posix) out += c == '/' ? '\\' : c;
  return out;
}
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The next file dialogs choose this path (or are cancelled when empty).
inline void choose(const std::string& path) {
  win32test::set_file_dialog_responder([path](const win32test::FileDialogRequest&) {
    win32test::FileDialogAnswer answer;
    answer.kind = path.empty() ? win32test::FileDialogAnswer::kCancelled : win32test::FileDialogAnswer::kChosen;
    answer.file = path;
    return answer;
  });
}
// Message boxes answered with this button.
inline void answer_boxes(int id) {
  win32test::set_message_box_responder([id](const win32test::MessageBoxRequest&) { return id; });
}

}  // namespace preset_test
