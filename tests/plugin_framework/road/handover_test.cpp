// The two-slot hand-over buffer: the order of slots and flags, a block start
// during a write, the writer waiting for the audio side, and a stress run of
// one writer against an audio thread (also under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <thread>

#include "basic/LockFreeBuffer.h"
#include "thread_waits.h"

namespace {

// A value whose assignment can run a test's hook in the middle of a write.
struct Hooked {
  static inline std::function<void()> on_assign;
  int val = 0;
  Hooked() = default;
  Hooked(int v) : val(v) {}
  Hooked(const Hooked&) = default;
  Hooked& operator=(const Hooked& other) {
    if (on_assign) on_assign();
    val = other.val;
    return *this;
  }
};

using Buffer = basic::LockFreeBuffer<Hooked>;

struct State {
  uint32_t a;
  uint32_t b;
  bool taken;
};

void expect_state(const Buffer& buf, State state) {
  EXPECT_EQ(buf.get_write_index(), state.a);
  EXPECT_EQ(buf.get_read_index(), state.b);
  EXPECT_EQ(buf.is_taken(), state.taken);
  EXPECT_EQ(buf.is_pending(), state.a != state.b);
}

// One block start: the value handed over, or -1.
int block_start(Buffer& buf) {
  int got = -1;
  buf.take_pending([&got](Buffer& b) { got = b.use_pending().val; });
  return got;
}

class HandOver : public testing::Test {
 protected:
  void TearDown() override { Hooked::on_assign = nullptr; }
};

TEST_F(HandOver, SlotsAndFlags) {
  Buffer buf;
  buf.set_all(Hooked(7));
  expect_state(buf, {0, 1, false});

  // The first block takes the value given at construction, once.
  EXPECT_EQ(block_start(buf), 7);
  expect_state(buf, {0, 0, true});
  EXPECT_EQ(block_start(buf), -1);
  EXPECT_EQ(block_start(buf), -1);

  // A write goes into the other slot.
  buf.write(Hooked(1));
  expect_state(buf, {1, 0, false});
  EXPECT_EQ(block_start(buf), 1);
  expect_state(buf, {1, 1, true});

  // Two writes between blocks: the newest wins, in one slot, taken once.
  buf.write(Hooked(2));
  expect_state(buf, {0, 1, false});
  buf.write(Hooked(3));
  expect_state(buf, {0, 1, false});
  EXPECT_EQ(block_start(buf), 3);
  EXPECT_EQ(block_start(buf), -1);
  expect_state(buf, {0, 0, true});
}

TEST_F(HandOver, WriteBeforeTheFirstBlockReplacesTheInitialValue) {
  Buffer buf;
  buf.set_all(Hooked(7));
  buf.write(Hooked(8));
  expect_state(buf, {0, 1, false});
  EXPECT_EQ(block_start(buf), 8);
  EXPECT_EQ(block_start(buf), -1);
}

// The audio side never waits and never reads a slot being filled: a block
// start during a write leaves the hand-over for the next block.
TEST_F(HandOver, BlockStartDuringAWrite) {
  for (const bool pending_before : {true, false}) {
    SCOPED_TRACE(pending_before ? "refilling the pending slot" : "filling the free slot");
    Buffer buf;
    buf.set_all(Hooked(7));
    if (!pending_before) block_start(buf);
    int seen_during_write = 0;
    Hooked::on_assign = [&] {
      EXPECT_TRUE(buf.is_writing());
      seen_during_write = block_start(buf);
    };
    buf.write(Hooked(5));
    Hooked::on_assign = nullptr;
    EXPECT_EQ(seen_during_write, -1);
    EXPECT_FALSE(buf.is_writing());
    EXPECT_EQ(block_start(buf), 5);
    EXPECT_EQ(block_start(buf), -1);
  }
}

// While the audio side reads the pending slot the writer waits, then fills
// the other slot.
TEST_F(HandOver, WriterWaitsWhileTheAudioSideReads) {
  Buffer buf;
  buf.set_all(Hooked(7));
  std::atomic<bool> written{false};
  std::thread writer;
  const bool taken = buf.take_pending([&](Buffer& b) {
    writer = std::thread([&] {
      b.write(Hooked(9));
      written.store(true);
    });
    for (int step = 0; step < 20; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      EXPECT_FALSE(written.load());
      EXPECT_EQ(b.use_pending().val, 7);
    }
  });
  EXPECT_TRUE(taken);
  writer.join();
  EXPECT_TRUE(written.load());
  expect_state(buf, {1, 0, false});
  EXPECT_EQ(block_start(buf), 9);
}

TEST_F(HandOver, ConsumerExceptionStillCompletesTheStep) {
  Buffer buf;
  buf.set_all(Hooked(7));
  EXPECT_THROW(buf.take_pending([](Buffer&) { throw std::runtime_error("consumer"); }), std::runtime_error);
  expect_state(buf, {0, 0, true});
  buf.write(Hooked(4));  // does not wait for a step that never ends
  EXPECT_EQ(block_start(buf), 4);
}

// For a consumer that reads nothing from the buffer.
TEST_F(HandOver, MarkDelivered) {
  Buffer buf;
  buf.set_all(Hooked(7));
  ASSERT_TRUE(buf.is_pending());
  EXPECT_TRUE(buf.mark_delivered());
  expect_state(buf, {0, 0, true});
  EXPECT_FALSE(buf.mark_delivered());
  buf.write(Hooked(1));
  Hooked::on_assign = [&] { EXPECT_FALSE(buf.mark_delivered()); };
  buf.write(Hooked(2));  // refills the pending slot
  Hooked::on_assign = nullptr;
  EXPECT_TRUE(buf.is_pending());
  EXPECT_TRUE(buf.mark_delivered());
  EXPECT_EQ(buf.get_read_index(), 1u);
}

// A bank-sized value: every word carries the write's sequence number, so a
// torn or stale read shows.
struct Payload {
  uint64_t word_arr[64] = {};
  void fill(uint64_t seq) {
    for (uint64_t& word : word_arr) word = seq;
  }
};

// The writer writes in short runs and after each waits until the audio side
// has taken the run's last value; the audio side, finding nothing to take,
// waits until the writer wrote. So the two meet thousands of times however
// they are scheduled, and on two processors of their own they run at once,
// each spinning a little on the buffer before it sleeps.
TEST(HandOverStress, OneWriterAgainstTheAudioThread) {
  constexpr uint64_t MIN_WRITES = 20000;
  constexpr uint64_t MIN_TAKEN = 2000;
  constexpr int RUN = 8;
  basic::LockFreeBuffer<Payload> buf;
  Payload initial;
  buf.set_all(initial);
  thread_waits::Count go;
  thread_waits::Bell written, taken;
  const thread_waits::TwoProcessors apart;
  std::atomic<bool> writer_done{false};
  std::atomic<bool> writer_stalled{false}, audio_stalled{false};
  std::atomic<uint64_t> nbr_taken{0};
  uint64_t last_written = 0;
  uint64_t last_seen = 0;
  bool torn = false;
  bool backwards = false;

  auto consume = [&](basic::LockFreeBuffer<Payload>& b) {
    const Payload& pay = b.use_pending();
    const uint64_t seq = pay.word_arr[0];
    for (const uint64_t word : pay.word_arr) torn = torn || word != seq;
    backwards = backwards || (nbr_taken.load(std::memory_order_relaxed) > 0 && seq <= last_seen);
    last_seen = seq;
    nbr_taken.fetch_add(1, std::memory_order_relaxed);
  };
  std::thread audio([&] {
    apart.take(1);
    if (!go.wait_for(1)) return;
    while (!writer_done.load(std::memory_order_acquire)) {
      if (buf.take_pending(consume)) {
        taken.ring();
      } else if (!written.wait_until([&] { return (buf.is_pending() && !buf.is_writing()) || writer_done.load(); })) {
        audio_stalled = true;
        return;
      }
    }
    buf.take_pending(consume);
  });
  std::thread writer([&] {
    apart.take(0);
    if (!go.wait_for(1)) return;
    Payload pay;
    uint64_t seq = 0;
    // Keep writing until the audio side has taken enough values to have met
    // the writer in every state.
    while (seq < MIN_WRITES || nbr_taken.load(std::memory_order_relaxed) < MIN_TAKEN) {
      for (int i = 0; i < RUN; ++i) {
        pay.fill(++seq);
        buf.write(pay);
        written.ring();
      }
      if (!taken.wait_until([&] { return !buf.is_pending(); })) {
        writer_stalled = true;
        break;
      }
    }
    last_written = seq;
    writer_done.store(true, std::memory_order_release);
    written.ring();
  });
  go.set(1);
  writer.join();
  audio.join();

  EXPECT_FALSE(writer_stalled) << "the audio side stopped taking, " << nbr_taken.load() << " values taken";
  EXPECT_FALSE(audio_stalled) << "the writer stopped, " << nbr_taken.load() << " values taken";
  EXPECT_FALSE(torn);
  EXPECT_FALSE(backwards);
  EXPECT_EQ(last_seen, last_written);  // the newest value always arrives
  EXPECT_GE(nbr_taken.load(), MIN_TAKEN);
  EXPECT_FALSE(buf.is_pending());
}

}  // namespace
