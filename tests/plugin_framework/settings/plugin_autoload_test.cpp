// The plug-in, loaded as a host loads it, reads the latest settings file at
// its set-up when the user asked for it, and starts whatever that file holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "VstHost.h"
#include "fresh_world.h"
#include "hang_limit.h"
#include "sys/PersistentKeyList.h"
#include "plugin_suite.h"

namespace {

// The plug-in's name and path come from build definitions. The name also forms the registry path
// and the section name.
const std::string kPluginName = AUTOLOAD_PLUGIN_NAME;

// The plug-in is loaded once for the whole suite, while FreshWorld gives each test its own
// emulated world.
class PluginAutoload : public PluginSuiteOn<FreshWorld> {
 protected:
  static void SetUpTestSuite() { load(AUTOLOAD_PLUGIN_PATH); }

  // The registry values the setup menu leaves behind.
  static void remember(const std::string& file, const char* flag) {
    // Opening with create set builds the key chain below the software key if it is missing. An
    // ASSERT failure here returns only from this helper.
    sys::PersistentKeyList list("Tarvel/" + kPluginName + "/Autoload", true);
    ASSERT_EQ(list.set_value("LatestConfigFile", file), 0);
    ASSERT_EQ(list.set_value("LatestConfigAutoload", flag), 0);
  }

  // The path as the file dialogs give it.
  static std::string windows_form(const std::string& path) {
    // Prefixes "Z:" and turns every slash into a backslash, so "/tmp/w/x" becomes "Z:\tmp\w\x".
    std::string out = "Z:" + path;
    for (char& c : out) c = c == '/' ? '\\' : c;
    return out;
  }

  // Creates the effect with standard error captured; answers what the plug-in wrote there.
  std::string create_effect(std::unique_ptr<vsthost::HostedEffect>& fx) {
    // Standard error goes to a file in the test's world while the effect is created. Flushing
    // before and after keeps earlier and later output out of that file.
    const std::string capture = world() + "/stderr.txt";
    fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
    fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(file);
    std::ifstream in(capture);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static std::string section(const std::string& body) {
    return kPluginName + "_config_section =\r\n{\r\n   version = 1.60\r\n" + body + "}";
  }

};

// The latest file is a pipe here, so the test sees the plug-in read it: the
// plug-in's open waits until the test writes the settings text into it.
struct PipeWriter {
  // A non-blocking open for writing fails until some reader has the fifo open. The thread
  // therefore retries every millisecond until the plug-in opens it, stop is set, or the hang
  // deadline passes. delivered is set only when the whole text went out in one write.
  explicit PipeWriter(const std::string& path, std::string text) {
    thread = std::thread([this, path, text] {
      const auto deadline = testsupport::hang_deadline();
      while (!stop && std::chrono::steady_clock::now() < deadline) {
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
          delivered = written;
          close(fd);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  // Sets stop and joins, so the thread ends even if the plug-in never opened the pipe. It returns
  // whether the text was delivered.
  bool finish() {
    stop = true;
    thread.join();
    return delivered;
  }
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<bool> delivered{false};
};

TEST_F(PluginAutoload, LoadsTheLatestFileAtStart) {
  const std::string pipe = world() + "/latest.cfg.txt";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  remember(windows_form(pipe), "1");
  PipeWriter writer(pipe, section("   unknown_entry = kept\r\n"));
  std::unique_ptr<vsthost::HostedEffect> fx;
  const std::string reported = create_effect(fx);
  EXPECT_TRUE(writer.finish()) << "the plug-in did not read its latest settings file";
  ASSERT_TRUE(fx);
  EXPECT_EQ(reported.find("Cannot load settings file"), std::string::npos) << reported;
}

TEST_F(PluginAutoload, NothingIsReadWhenAutoloadIsOff) {
  const std::string pipe = world() + "/latest.cfg.txt";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  remember(windows_form(pipe), "0");
  PipeWriter writer(pipe, section(""));
  std::unique_ptr<vsthost::HostedEffect> fx;
  create_effect(fx);
  // With the flag at "0" the fifo is never opened, so the writer never delivers.
  EXPECT_FALSE(writer.finish());
  EXPECT_TRUE(fx);
}

TEST_F(PluginAutoload, StartsWithAFileThatCannotBeLoaded) {
  struct Case {
    const char* name;
    std::string text;  // empty: no file
  };
  // An empty text means no file is written, which is the missing-file case. The other cases cover
  // unbalanced braces, an open quote, another section name, a slash in a name and binary bytes.
  const Case cases[] = {
      {"missing.cfg.txt", ""},
      {"unbalanced.cfg.txt", section("   k = { a b\r\n")},
      {"quote.cfg.txt", section("   k = \"open\r\n")},
      {"other.cfg.txt", "Other_config_section =\r\n{\r\n}"},
      {"slash.cfg.txt", section("   a/b = c\r\n")},
      {"binary.cfg.txt", std::string("\x00\xff{\"\n}}", 7)},
  };
  for (const Case& c : cases) {
    const std::string path = world() + "/" + c.name;
    if (!c.text.empty()) std::ofstream(path, std::ios::binary) << c.text;
    remember(windows_form(path), "1");
    std::unique_ptr<vsthost::HostedEffect> fx;
    const std::string reported = create_effect(fx);
    ASSERT_TRUE(fx) << c.name;
    EXPECT_NE(reported.find("Cannot load settings file"), std::string::npos) << c.name << ": " << reported;
    // Even after the error the effect must start and process a 64-sample block of two channels,
    // giving two output channels back.
    fx->start(44100.0f, 64);
    std::vector<std::vector<float>> in(2, std::vector<float>(64, 0.5f)), out;
    fx->process(in, out);
    EXPECT_EQ(out.size(), 2u);
    sys::PersistentKeyList list("Tarvel/" + kPluginName + "/Autoload", false);
    std::string flag;
    // The autoload flag is read back to check that a failed load leaves it at "1".
    EXPECT_EQ(list.get_value("LatestConfigAutoload", flag), 0);
    EXPECT_EQ(flag, "1") << "the flag stays for the user to change";
  }
}

}  // namespace
