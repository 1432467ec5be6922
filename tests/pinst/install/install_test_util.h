// Helpers of the install tests: a script run on the real Engine with the
// fake GUI, and the world's files seen from the host.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "Engine.h"
#include "V8Wrapper.h"
#include "fake_gui.h"
#include "pinst_test_util.h"

namespace install_test {

// The whole file ("" when it cannot be read); in one read, as plug-ins of
// megabytes are compared many times.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::string();
  const std::streamoff size = in.tellg();
  if (size <= 0) return std::string();
  std::string bytes(static_cast<size_t>(size), '\0');
  in.seekg(0);
  in.read(bytes.data(), size);
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

inline unsigned mode_of(const std::filesystem::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

inline std::filesystem::path trash_folder() { return std::filesystem::path(win32test::world_folder()) / "Trash"; }

// Removes everything in the emulated world (drives, trash, hives), so that a
// case sees nothing an earlier case of the same process left there.
inline void empty_world() {
  const std::filesystem::path world = win32test::world_folder();
  ASSERT_FALSE(world.empty());
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(world))
    std::filesystem::remove_all(entry.path());
}

// The script's result and what the fake GUI recorded.
struct Run {
  int result = -2;
  bool finished = false;
};

// Runs `body` on the script thread of a fresh Engine served by the fake GUI.
inline Run on_script_thread(pinst_test::FakeGui& gui, const std::function<void(nuv::pinst::Engine&)>& body) {
  pinst_test::GuiSession session(gui);
  Run run;
  nuv::pinst::Engine engine;
  session.serve(&engine);
  run.finished = session.run_script([&] { body(engine); });
  run.result = 0;
  return run;
}

inline Run run_script(pinst_test::FakeGui& gui, const std::string& script) {
  Run run;
  pinst_test::GuiSession session(gui);
  nuv::pinst::Engine engine;
  session.serve(&engine);
  run.finished = session.run_script([&] { run.result = nuv::pinst::V8Wrapper::use_instance().run(script); });
  return run;
}

}  // namespace install_test
