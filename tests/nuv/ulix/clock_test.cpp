// The drawing clock: listeners in ascending order, additions and removals
// made during a tick applied after it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "nuv/ulix/Clock.h"

using nuv::ulix::Clock;
using nuv::ulix::ClockListener;

namespace {

std::vector<std::string> g_log;

class Recorder : public ClockListener {
 public:
  explicit Recorder(std::string name) : _name(std::move(name)) {}
  void clock_started(double time) override { g_log.push_back(_name + " started " + std::to_string(int(time))); }
  void tick(double time) override {
    g_log.push_back(_name + " tick " + std::to_string(int(time)));
    if (on_tick) {
      auto f = std::move(on_tick);
      on_tick = nullptr;
      f();
    }
  }
  std::function<void()> on_tick;

 private:
  std::string _name;
};

std::vector<std::string> take_log() {
  std::vector<std::string> out;
  out.swap(g_log);
  return out;
}

}  // namespace

TEST(Clock, OrderAndChangesDuringATick) {
  Clock& clock = Clock::use_instance();
  Recorder animator("animator"), master("master"), late("late"), gone("gone");
  clock.add(&animator, 1);
  clock.add(&master, 0);
  clock.add(&gone, 2);
  EXPECT_TRUE(take_log().empty());

  clock.start(10);
  EXPECT_EQ(take_log(), (std::vector<std::string>{"master started 10", "animator started 10", "gone started 10"}));

  // During a tick the master adds a listener and removes a later one.
  master.on_tick = [&] {
    clock.add(&late, 0);
    clock.remove(&gone);
  };
  clock.tick(11);
  EXPECT_EQ(take_log(), (std::vector<std::string>{"master tick 11", "animator tick 11", "late started 11"}));

  clock.tick(12);
  const std::vector<std::string> second = take_log();
  ASSERT_EQ(second.size(), 3u);
  // Within one order listeners follow their addresses; order 0 comes first.
  EXPECT_EQ(second[2], "animator tick 12");
  EXPECT_NE(std::find(second.begin(), second.end(), "late tick 12"), second.end());

  // Outside a tick a listener joining the running clock starts at once.
  Recorder direct("direct");
  clock.add(&direct, 5);
  EXPECT_EQ(take_log(), (std::vector<std::string>{"direct started 12"}));
  clock.remove(&direct);
  // A listener removing itself during its own tick is not called again.
  animator.on_tick = [&] { clock.remove(&animator); };
  clock.tick(13);
  take_log();
  clock.tick(14);
  for (const std::string& line : take_log()) EXPECT_EQ(line.find("animator"), std::string::npos) << line;

  clock.remove(&master);
  clock.remove(&late);
  clock.tick(15);
  EXPECT_TRUE(take_log().empty());
  EXPECT_EQ(clock.get_time(), 15);
}
