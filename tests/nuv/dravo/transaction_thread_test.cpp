// The hand-over on two real threads: the test records and commits as the GUI
// thread, the render thread (the real one, which runs once per process: the
// first test starts it, it stops after the last) applies at its clock ticks.
// A gate listener, ahead of the transaction master on the clock, holds a
// frame at its tick until the test lets it pass, so the test knows which
// frame applied what. Every wait is a handshake; none depends on how fast
// the machine is.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../../common/fresh_process.h"
#include "../../common/log_capture.h"
#include "../../common/thread_waits.h"
#include "keyframe_fixture.h"
#include "nuv/dravo/TypeInt.h"
#include "nuv/dravo/TypeScripture.h"
#include "nuv/dravo/TypeString.h"
#include "nuv/dravo/private/TransactionMaster.h"
#include "nuv/sys/ThreadSync.h"
#include "nuv/ulix/Clock.h"
#include "nuv/ulix/ClockListener.h"
#include "nuv/ulix/Scripture.h"
#include "nuv/ulix/VideoThread.h"

using namespace nuv::dravo;
using dravo_test::CountingOwner;
namespace ulix = nuv::ulix;

namespace {

// Counts frames, and while armed holds each frame at its tick until the test
// opens the gate once.
class FrameGate : public ulix::ClockListener {
 public:
  void clock_started(double) override {}
  void tick(double) override {
    if (_armed.load()) {
      _reached.signal(1);
      _gate.wait(-1);
    }
    _frames.fetch_add(1);
  }
  bool wait_reached(double limit) { return _reached.wait(limit); }
  void arm() { _armed.store(true); }
  void open_one() { _gate.signal(1); }
  void disarm() {
    if (_armed.exchange(false)) _gate.signal(1);
  }
  int get_frames() const { return _frames.load(); }

 private:
  std::atomic<bool> _armed{false};
  std::atomic<int> _frames{0};
  nuv::sys::ThreadSync _gate;
  nuv::sys::ThreadSync _reached;
};

// Holds one frame after the transaction master and the animator have had
// their turn, until the test releases it.
class HoldOnce : public ulix::ClockListener {
 public:
  void clock_started(double) override {}
  void tick(double) override {
    if (!_armed.exchange(false)) return;  // only the frame after arm
    _reached.signal(1);
    _release.wait(-1);
  }
  void arm() { _armed.store(true); }
  bool wait_reached(double limit) { return _reached.wait(limit); }
  void release() { _release.signal(1); }

 private:
  std::atomic<bool> _armed{false};
  nuv::sys::ThreadSync _reached;
  nuv::sys::ThreadSync _release;
};

// What the render side saw; read by the test only after a handshake.
struct RenderLog {
  std::vector<std::string> names;
  std::vector<int> frames;
  std::vector<bool> null_payloads;
  FrameGate* gate = nullptr;
};

struct Name {
  char text[16];
};

Name name_of(const char* text) {
  Name n{};
  std::strncpy(n.text, text, sizeof(n.text) - 1);
  return n;
}

void note(void* target, std::uint32_t size, void* payload) {
  auto* log = static_cast<RenderLog*>(target);
  log->names.push_back(size > 0 ? static_cast<Name*>(payload)->text : "(empty)");
  log->null_payloads.push_back(payload == nullptr);
  log->frames.push_back(log->gate->get_frames());
}

void signal(void* target, std::uint32_t, void*) { static_cast<nuv::sys::ThreadSync*>(target)->signal(1); }

void fail(void*, std::uint32_t, void*) { throw std::runtime_error("record failed on purpose"); }

void store(void* target, std::uint32_t, void* payload) {
  static_cast<std::atomic<int>*>(target)->store(*static_cast<int*>(payload));
}

// Heap objects owned by payloads, counted across threads.
std::atomic<int> g_owned_live{0};
struct Owned {
  Owned() { g_owned_live.fetch_add(1); }
  ~Owned() { g_owned_live.fetch_sub(1); }
};
void adopt(void*, std::uint32_t, void* payload) { delete *static_cast<Owned**>(payload); }
void release_owned(void* payload) { delete *static_cast<Owned**>(payload); }

void record_note(RenderLog& log, const char* text) {
  TransactionMaster::use_transaction().push_payload(&note, &log, name_of(text));
}
void record_owned() {
  TransactionMaster::use_transaction().push_payload(&adopt, nullptr, new Owned, &release_owned);
}

// Records a signal, commits, and waits until the render thread has run it.
void commit_and_see_applied(nuv::sys::ThreadSync& applied) {
  TransactionMaster::use_transaction().push(&signal, &applied);
  TransactionMaster::use_instance().commit();
  ASSERT_FALSE(applied.wait(testsupport::hang_seconds_left()));
}

// The properties a test records on, and their owner, which the render side
// calls; made on the GUI thread, deleted on the render thread, where they
// are animated.
struct Properties {
  CountingOwner owner;
  TypeInt<CountingOwner> number{&owner, &CountingOwner::changed};
  TypeString<CountingOwner> text{&owner, &CountingOwner::changed};
  TypeScripture<CountingOwner> styled{&owner, &CountingOwner::changed};
};
void delete_properties(void* target, std::uint32_t, void*) { delete static_cast<Properties*>(target); }

// The clock is the render thread's: listeners join and leave it there, in a
// record (the clock takes them in at the end of that frame's walk).
struct ClockChange {
  ulix::ClockListener* listener;
  int order;
  bool join;  // else leave
};
void change_clock(void*, std::uint32_t, void* payload) {
  const ClockChange& change = *static_cast<ClockChange*>(payload);
  if (change.join) ulix::Clock::use_instance().add(change.listener, change.order);
  else ulix::Clock::use_instance().remove(change.listener);
}

class TwoThreads : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { ulix::VideoThread::use_instance().stop(); }

  void SetUp() override {
    g_owned_live.store(0);
    log.gate = &gate;
    if (!render_thread_started) render_thread_started = video.start();
    ASSERT_TRUE(render_thread_started);
    TransactionMaster::use_transaction().push_payload(&change_clock, nullptr, ClockChange{&gate, -1, true});
    TransactionMaster::use_transaction().push_payload(&change_clock, nullptr, ClockChange{&hold, 2, true});
    master.commit_and_wait();
  }
  void TearDown() override {
    if (!render_thread_started) {
      delete properties;
      return;
    }
    gate.disarm();
    hold.release();
    TransactionMaster::use_transaction().push_payload(&change_clock, nullptr, ClockChange{&gate, 0, false});
    TransactionMaster::use_transaction().push_payload(&change_clock, nullptr, ClockChange{&hold, 0, false});
    TransactionMaster::use_transaction().push(&delete_properties, properties);
    master.commit_and_wait();
    EXPECT_EQ(g_owned_live.load(), 0);
  }

  // The render thread runs once per process: the first test starts it.
  static inline bool render_thread_started = false;
  TransactionMaster& master = TransactionMaster::use_instance();
  ulix::VideoThread& video = ulix::VideoThread::use_instance();
  FrameGate gate;
  HoldOnce hold;
  RenderLog log;
  nuv::sys::ThreadSync applied;
  Properties* properties = new Properties;
  CountingOwner& owner = properties->owner;
  TypeInt<CountingOwner>& number = properties->number;
  TypeString<CountingOwner>& text = properties->text;
  TypeScripture<CountingOwner>& styled = properties->styled;
};

}  // namespace

TEST_F(TwoThreads, PassesAreAppliedInCommitOrderInOneTickAndTheLastRecordWins) {
  const unsigned free_tokens = master.get_nbr_free_tokens();
  EXPECT_GE(free_tokens, TransactionMaster::MIN_NBR_TOKENS);
  // The render thread waits at the gate, before the transaction master's
  // turn, until both passes are committed.
  gate.arm();
  ASSERT_FALSE(gate.wait_reached(testsupport::hang_seconds_left()));

  // A pass that records nothing commits nothing.
  master.commit();
  EXPECT_EQ(master.get_nbr_free_tokens(), free_tokens);

  // Pass A, then pass B, while the render thread is held at its tick.
  number.set(1);
  record_note(log, "A1");
  TransactionMaster::use_transaction().push(&note, &log);  // size 0
  master.commit();
  number.set(2);
  record_note(log, "B1");
  number.set(3);
  record_note(log, "B2");
  TransactionMaster::use_transaction().push(&signal, &applied);
  master.commit();
  EXPECT_EQ(master.get_nbr_free_tokens(), free_tokens - 2);
  gate.open_one();
  ASSERT_FALSE(applied.wait(testsupport::hang_seconds_left()));

  const std::vector<std::string> order = {"A1", "(empty)", "B1", "B2"};
  EXPECT_EQ(log.names, order);
  EXPECT_EQ(log.null_payloads, (std::vector<bool>{false, true, false, false}));
  // All in the one held frame (the gate counts it after the master's turn).
  for (int frame : log.frames) EXPECT_EQ(frame, log.frames.front());
  EXPECT_EQ(number.get_current(), 3);
  EXPECT_EQ(owner._changes, 3);
  gate.disarm();
  master.commit_and_wait();
  EXPECT_EQ(master.get_nbr_free_tokens(), free_tokens);
}

// Only the first start of the render thread starts the drawing clock, so
// only a process that has not started it yet shows what becomes of the
// transactions committed before: a child forked before the other tests ran.
void check_drops_before_the_clock_starts() {
  testsupport::LogCapture capture;
  TransactionMaster& master = TransactionMaster::use_instance();
  ulix::VideoThread& video = ulix::VideoThread::use_instance();
  nuv::sys::ThreadSync applied;
  Properties properties;
  record_owned();
  properties.text.set(std::string(500, 'x'));  // its heap copy must go too
  master.commit();
  record_owned();
  properties.number.set(7);
  master.commit();
  EXPECT_EQ(g_owned_live.load(), 2);
  if (!video.start()) {  // the clock starts: both are dropped
    ADD_FAILURE() << "the render thread did not start";
    return;
  }
  EXPECT_EQ(g_owned_live.load(), 0);
  int dropped = 0;
  for (const testsupport::LoggedEntry& e : capture.entries()) {
    if (e.message != "dravo Transaction dropped") continue;
    ++dropped;
    EXPECT_EQ(e.level, 2);
    EXPECT_EQ(e.source.rfind("private/TransactionMaster, ", 0), 0u) << e.source;
    EXPECT_EQ(e.line, 125);
  }
  EXPECT_EQ(dropped, 2);

  // What comes later is applied; what was dropped never reached the render
  // side.
  commit_and_see_applied(applied);
  video.stop();
  EXPECT_EQ(properties.number.get_current(), 0);
  EXPECT_EQ(properties.text.get_current(), "");
  EXPECT_EQ(properties.owner._changes, 0);
}

TEST(TwoThreadsDeathTest, TokensCommittedBeforeTheClockStartsAreDroppedAndReleased) {
  EXPECT_EXIT(testsupport::run_checks_and_exit(&check_drops_before_the_clock_starts), testing::ExitedWithCode(0), "");
}

TEST_F(TwoThreads, CommitAndWaitReturnsAfterAFrameThatAppliedItsChanges) {
  // Nothing recorded: still a frame.
  const int before = gate.get_frames();
  master.commit_and_wait();
  EXPECT_GT(gate.get_frames(), before);

  // The commit comes while the render thread is inside a frame whose
  // transactions have been applied already; the next frame is held before it
  // applies anything. A wait that ended with the first frame would see the
  // change missing (given a moment to look); the right wait can only end
  // once the held frame has gone on.
  std::atomic<int> value{0};
  hold.arm();
  ASSERT_FALSE(hold.wait_reached(testsupport::hang_seconds_left()));
  const unsigned free_tokens = master.get_nbr_free_tokens();
  std::thread releaser([&] {
    EXPECT_TRUE(thread_waits::poll_until([&] { return master.get_nbr_free_tokens() != free_tokens; }));
    gate.arm();
    hold.release();
    EXPECT_FALSE(gate.wait_reached(testsupport::hang_seconds_left()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.disarm();
  });
  TransactionMaster::use_transaction().push_payload(&store, &value, 1);
  master.commit_and_wait();
  EXPECT_EQ(value.load(), 1);
  releaser.join();
}

TEST_F(TwoThreads, ARecordThatThrowsIsLoggedAndTheNextTokenStillApplies) {
  testsupport::LogCapture capture;
  const unsigned free_tokens = master.get_nbr_free_tokens();
  record_note(log, "A1");
  TransactionMaster::use_transaction().push(&fail, nullptr);
  record_note(log, "A-never");
  record_owned();
  master.commit();
  record_note(log, "B1");
  commit_and_see_applied(applied);
  EXPECT_EQ(log.names, (std::vector<std::string>{"A1", "B1"}));
  EXPECT_EQ(g_owned_live.load(), 0);
  bool logged = false;
  for (const testsupport::LoggedEntry& e : capture.entries()) {
    if (e.message.find("record failed on purpose") == std::string::npos) continue;
    logged = true;
    EXPECT_EQ(e.level, 2);
    EXPECT_EQ(e.source.rfind("private/TransactionMaster, ", 0), 0u) << e.source;
  }
  EXPECT_TRUE(logged);
  master.commit_and_wait();
  EXPECT_EQ(master.get_nbr_free_tokens(), free_tokens);  // the failed token's cell is back
}

TEST_F(TwoThreads, ShortAndLongTextsAndAScriptureSurviveTheTrip) {
  const std::string short_text = "ok";  // lives inside the string object
  const std::string long_text(1000, 'L');
  ulix::Scripture scripture;
  scripture.push_font(nullptr);
  scripture.insert_utf8(0, "Gr\xC3\xBC\xC3\x9F" "e aus dem Setup");
  scripture.end_edit();

  text.set(short_text);
  styled.set(scripture);
  master.commit_and_wait();  // applied, then animated, then drawn
  EXPECT_EQ(text.get_current(), short_text);
  EXPECT_EQ(styled.get_current(), scripture);
  EXPECT_EQ(styled.get_current().to_utf8(), "Gr\xC3\xBC\xC3\x9F" "e aus dem Setup");

  text = long_text;  // cleared, then a step: through a key frame
  styled = ulix::Scripture();
  master.commit_and_wait();  // applied, then animated, then drawn
  EXPECT_EQ(text.get_current(), long_text);
  EXPECT_EQ(styled.get_current().get_length(), 0);
  EXPECT_EQ(owner._changes, 4);
}
