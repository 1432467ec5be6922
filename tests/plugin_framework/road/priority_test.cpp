// The parameter priority list: acceptance by source priority and the 0.5 s
// hold, releases, the list's sizing, the plug-in's clock, and concurrent use.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "mppi/ParamPriority.h"
#include "mppi/ParamPriorityList.h"
#include "sys/fnc_plugin.h"
#include "thread_waits.h"
#include "win32_testing.h"

namespace {

using mppi::ParamPriority;
using mppi::ParamPriorityList;

// The four sources are ranked by value, and a higher value wins a held parameter. For example,
// MIDI (125) claimed at 10.25 keeps HOST (100) out until the 0.5 s hold has run past 10.75.
constexpr int HOST = 100;
constexpr int MIDI = 125;
constexpr int PROGRAM = 200;
constexpr int EDITOR = 300;

// MAY calls may_change, CLAIM calls claim and RELEASE calls release. For RELEASE the step's time
// and expected answer are not used.
enum Op { MAY, CLAIM, RELEASE };

struct Step {
  Op op;
  double now;
  int source;
  bool expected;  // the answer of MAY and CLAIM
};

// Runs the steps in order on a single entry, so each step sees what the earlier claims and
// releases recorded.
void run_steps(ParamPriority& entry, const std::vector<Step>& steps) {
  for (size_t index = 0; index < steps.size(); ++index) {
    const Step& step = steps[index];
    // Names the step index, time and source, so a failed expectation points at its row in the
    // table.
    SCOPED_TRACE(testing::Message() << "step " << index << " at t = " << step.now << ", source " << step.source);
    switch (step.op) {
      case MAY:
        EXPECT_EQ(entry.may_change(step.now, step.source), step.expected);
        break;
      case CLAIM:
        EXPECT_EQ(entry.claim(step.now, step.source), step.expected);
        break;
      case RELEASE:
        entry.release(step.source);
        break;
    }
  }
}

TEST(ParamPriority, AcceptsBySourceAndHold) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // Each case starts from a fresh entry. A source at least as high as the recorded one passes at
  // once. A lower source passes only once the time is strictly more than the hold past the last
  // accepted step. In the first case the recorded source is 0 at time 0.0, so -1 is refused at 0.2
  // but let through at 0.6. In the wrap case, 4294967.0 s is just under 2^32 ms. The next stamp,
  // 0.3, is earlier, and a hold from a later stamp counts as over.
  const Case cases[] = {
      {"a fresh entry lets every source of 0 or more through",
       {{MAY, 0.0, 0, true}, {MAY, 0.0, 1, true}, {MAY, 1e6, HOST, true}, {MAY, 0.1, PROGRAM, true},
        {MAY, 0.2, -1, false}, {MAY, 0.6, -1, true}}},
      {"host, MIDI, and the hold running out",
       {{CLAIM, 10.0, HOST, true}, {CLAIM, 10.25, MIDI, true}, {CLAIM, 10.5, HOST, false},
        {CLAIM, 10.75, HOST, false},  // not strictly later than 10.25 + 0.5
        {CLAIM, 10.875, HOST, true},  // the host holds it now
        {CLAIM, 10.9, MIDI, true}}},
      {"an editor gesture keeps lower sources out until it ends",
       {{CLAIM, 1.0, EDITOR, true}, {CLAIM, 1.3, EDITOR, true}, {CLAIM, 1.4, HOST, false},
        {CLAIM, 1.7, EDITOR, true},   // every accepted step restarts the hold
        {CLAIM, 2.1, HOST, false},    // 0.4 s after the last step
        {RELEASE, 2.1, HOST, false},  // not the holder: stays held
        {MAY, 2.1, HOST, false},      {RELEASE, 2.15, EDITOR, false}, {CLAIM, 2.15, HOST, true}}},
      {"a program change refuses the host until it is released",
       {{CLAIM, 5.0, PROGRAM, true}, {CLAIM, 5.2, HOST, false}, {RELEASE, 5.3, PROGRAM, false},
        {CLAIM, 5.3, HOST, true}}},
      {"a displaced source ranks higher and is let through at once",
       {{CLAIM, 1.0, MIDI, true}, {CLAIM, 1.6, HOST, true}, {CLAIM, 1.61, MIDI, true}}},
      {"may_change records nothing",
       {{CLAIM, 1.0, MIDI, true}, {MAY, 1.6, HOST, true}, {MAY, 1.6, HOST, true}, {CLAIM, 1.4, HOST, false},
        {MAY, 1.4, MIDI, true}, {CLAIM, 1.55, HOST, true}}},
      {"after the millisecond clock wraps, the hold counts as run out",
       {{CLAIM, 4294967.0, PROGRAM, true}, {CLAIM, 4294967.2, HOST, false},
        {CLAIM, 0.3, HOST, true}}},  // about 0.6 s later, after the wrap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new entry per case keeps one case's holder from leaking into the next.
    ParamPriority entry;
    run_steps(entry, c.steps);
  }
}

TEST(ParamPriority, ReleaseAndReset) {
  ParamPriority entry;
  ASSERT_TRUE(entry.claim(3.0, EDITOR));
  // A release from a source that is not the holder changes nothing.
  entry.release(HOST);
  EXPECT_EQ(entry.get_last_source(), EDITOR);
  entry.release(EDITOR);
  EXPECT_EQ(entry.get_last_source(), 0);
  EXPECT_EQ(entry.get_last_time(), 3.0);  // the time stays

  ASSERT_TRUE(entry.claim(4.0, PROGRAM));
  // reset drops PROGRAM's hold, so HOST is accepted only 0.1 s after a higher-ranked claim. That
  // claim records HOST at 4.1.
  entry.reset();
  EXPECT_TRUE(entry.claim(4.1, HOST));

  entry.set_hold(2.0);
  // With a 2 s hold counted from HOST's claim at 4.1, source 1 is refused at 5.0 (0.9 s later) and
  // accepted at 6.2 (2.1 s later).
  EXPECT_FALSE(entry.may_change(5.0, 1));
  EXPECT_TRUE(entry.may_change(6.2, 1));
}

TEST(ParamPriorityList, SizesAndKeepsEntriesApart) {
  ParamPriorityList list;
  list.resize(3);
  ASSERT_EQ(list.size(), 3);
  ASSERT_TRUE(list.claim(0, 1.0, PROGRAM));
  ASSERT_TRUE(list.claim(2, 1.0, EDITOR));
  // Each parameter has its own entry, so the PROGRAM hold on parameter 0 does not affect parameter
  // 1.
  EXPECT_TRUE(list.claim(1, 1.1, HOST));  // parameter 1 is free
  EXPECT_FALSE(list.may_change(0, 1.1, HOST));

  list.resize(5);  // kept entries stay held, added ones are fresh
  EXPECT_EQ(list.use_entry(0).get_last_source(), PROGRAM);
  EXPECT_EQ(list.use_entry(4).get_last_source(), 0);
  EXPECT_EQ(list.use_entry(4).get_hold(), ParamPriority::DEFAULT_HOLD);
  EXPECT_EQ(list.use_entry(4).get_last_time(), 0.0);

  list.release(2, HOST);
  EXPECT_EQ(list.use_entry(2).get_last_source(), EDITOR);
  list.release(2, EDITOR);
  EXPECT_TRUE(list.may_change(2, 1.2, 1));

  // A zero hold lets HOST through 0.01 s after PROGRAM's claim at 1.0.
  list.set_hold_all(0.0);
  EXPECT_TRUE(list.may_change(0, 1.01, HOST));
  list.set_hold_all(ParamPriority::DEFAULT_HOLD);
  list.reset_all();
  for (int index = 0; index < list.size(); ++index) EXPECT_EQ(list.use_entry(index).get_last_source(), 0);

  list.resize(1);
  EXPECT_EQ(list.size(), 1);
  // A negative size leaves an empty list.
  list.resize(-4);
  EXPECT_EQ(list.size(), 0);
}

// The plug-in stamps changes with the multimedia timer; the stand-in's clock
// is moved instead of waiting.
TEST(ParamPriorityList, HoldOnThePluginClock) {
  // sys::get_time_s reads the test clock, which only moves when advance_clock_ms is called.
  ParamPriorityList list;
  list.resize(1);
  ASSERT_TRUE(list.claim(0, sys::get_time_s(), MIDI));
  // 400 ms is inside the 0.5 s hold, so the lower-ranked HOST is refused.
  win32test::advance_clock_ms(400);
  EXPECT_FALSE(list.claim(0, sys::get_time_s(), HOST));
  // 600 ms in all is past the hold, so HOST takes over. MIDI then gets back in at once because it
  // ranks higher.
  win32test::advance_clock_ms(200);
  EXPECT_TRUE(list.claim(0, sys::get_time_s(), HOST));
  EXPECT_TRUE(list.claim(0, sys::get_time_s(), MIDI));
}

// Host automation, the editor, MIDI on the audio thread and the gesture probe
// on the background thread use one list at once.
TEST(ParamPriorityList, ConcurrentSources) {
  // Each thread stamps its steps with its own time, round × 0.001 s, so stamps from different
  // threads are not in any shared order.
  constexpr int NBR_PARAM = 4;
  constexpr int NBR_ROUNDS = 20000;
  ParamPriorityList list;
  list.resize(NBR_PARAM);
  // Each thread waits on go until the main thread sets it to 1, so all four start together.
  thread_waits::Count go;
  std::vector<std::thread> threads;
  // Source 1 only probes with may_change. EDITOR releases every claim it wins at once, so at the
  // end no entry should be left with EDITOR or source 1 as holder.
  const int sources[] = {HOST, MIDI, EDITOR, 1};
  for (const int source : sources) {
    threads.emplace_back([&list, &go, source] {
      go.wait_for(1);
      for (int round = 0; round < NBR_ROUNDS; ++round) {
        // Cycling through the 4 parameters makes every thread touch each entry 5000 times.
        const int index = round % NBR_PARAM;
        const double now = round * 0.001;
        if (source == 1) {
          list.may_change(index, now, source);
        } else if (list.claim(index, now, source) && source == EDITOR) {
          list.release(index, source);
        }
      }
    });
  }
  go.set(1);
  for (std::thread& thread : threads) thread.join();
  for (int index = 0; index < NBR_PARAM; ++index) {
    const int holder = list.use_entry(index).get_last_source();
    EXPECT_TRUE(holder == 0 || holder == HOST || holder == MIDI) << holder;
  }
}

}  // namespace
