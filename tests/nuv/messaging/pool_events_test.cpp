// The cell pool's growth and the pooled events: arguments, references, and
// the cell's way back to the pool.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "nuv/conc/CellPool.h"
#include "nuv/task/EventProvider.h"

namespace {

using messaging_test::LogCapture;
using nuv::conc::CellPool;
using nuv::task::Event;
using nuv::task::EventProvider;
using nuv::task::take_event;

// Payload for the pool tests. Its field `a` is zero while a cell sits in the pool and is set only
// while a thread holds the cell, which is how the concurrent test spots a cell handed out twice.
struct Value {
  int a = 0;
};

// Each zone is half again the size of the one before, rounded down: 64, then 64*1.5=96, 144, 216,
// 324, 486, 729, then 1093.5 gives 1093, 1639.5 gives 1639, and 1639*1.5 gives 2458.
TEST(CellPool, ZonesGrowByHalves) {
  const unsigned sizes[] = {64, 96, 144, 216, 324, 486, 729, 1093, 1639, 2458};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(nuv::conc::CellPoolBase::get_zone_size(i), sizes[i]) << i;
  // get_total_size(n) is the capacity of the first n zones: 0, 64, 64+96=160, 160+144=304,
  // 304+216=520, 520+324=844.
  const unsigned totals[] = {0, 64, 160, 304, 520, 844};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(nuv::conc::CellPoolBase::get_total_size(i), totals[i]) << i;

  CellPool<Value> pool;
  EXPECT_EQ(pool.get_nbr_zones(), 0);
  // take(true) may grow the pool. Here it creates zone 0 with 64 cells and hands one out, which
  // leaves 63.
  EXPECT_EQ(pool.take(true) != nullptr, true);  // an empty pool grows its first zone
  EXPECT_EQ(pool.get_nbr_avail(), 63u);

  CellPool<Value> expanded;
  // Zones are added until capacity reaches the request. One zone (64) is short of 100, so two
  // zones (160) are made.
  expanded.expand_to(100);
  EXPECT_EQ(expanded.get_nbr_zones(), 2);
  EXPECT_EQ(expanded.get_nbr_avail(), 160u);
}

TEST(CellPool, ShortagesAddExactlyTheNextZone) {
  CellPool<Value> pool;
  // A request of 32 fits inside zone 0, so exactly one zone of 64 cells is made.
  pool.expand_to(32);
  EXPECT_EQ(pool.get_nbr_zones(), 1);
  EXPECT_EQ(pool.get_nbr_avail(), 64u);
  std::vector<CellPool<Value>::Cell*> taken;
  for (int i = 0; i < 64; ++i) taken.push_back(pool.take(true));
  EXPECT_EQ(pool.get_nbr_avail(), 0u);
  // take(false) does not grow the pool, so an empty stack gives null.
  EXPECT_EQ(pool.take(false), nullptr);
  // This take(true) finds the pool empty and adds zone 1 (96 cells). One cell is handed out, so 95
  // remain.
  taken.push_back(pool.take(true));
  ASSERT_NE(taken.back(), nullptr);
  EXPECT_EQ(pool.get_nbr_zones(), 2);
  EXPECT_EQ(pool.get_nbr_avail(), 95u);

  // These are the capacities after zones 0–2, 0–3 and 0–4. Each round empties the pool, then one
  // more take adds exactly the next zone, so taken cells plus free cells equal the new total.
  const unsigned capacities[] = {304, 520, 844};
  for (unsigned capacity : capacities) {
    while (taken.size() < capacity) taken.push_back(pool.take(true));
    EXPECT_EQ(pool.get_nbr_avail(), 0u);
    taken.push_back(pool.take(true));
    EXPECT_EQ(pool.get_nbr_avail() + taken.size(), nuv::conc::CellPoolBase::get_total_size(pool.get_nbr_zones()));
  }
  // The set drops repeats, so equal sizes prove no cell was handed out twice across all the zones.
  std::set<void*> distinct(taken.begin(), taken.end());
  EXPECT_EQ(distinct.size(), taken.size());
  // Every cell, whichever zone it came from, starts on a 64-byte boundary.
  for (auto* cell : taken) EXPECT_EQ(reinterpret_cast<uintptr_t>(cell) % 64, 0u);
  // After the loop, 845 cells are taken and six zones exist. The 845th take added zone 5 (486), so
  // the capacity is 844+486=1330, and that many cells are free once all are given back.
  for (auto* cell : taken) pool.give_back(cell);
  EXPECT_EQ(pool.get_nbr_avail(), nuv::conc::CellPoolBase::get_total_size(6));
}

// Threads take and give back at once while the pool grows: no cell is handed
// out twice, and the zones follow the growth sequence.
TEST(CellPool, ConcurrentTakersGrowThePoolOnce) {
  CellPool<Value> pool;
  // Only zone 0 (64) exists at the start, so the threads below must grow the pool while they race.
  pool.expand_to(2);
  constexpr int kThreads = 4;
  constexpr int kHeld = 100;  // 400 held at once: zones 0 to 2 (304) do not suffice
  std::atomic<bool> doubled{false};
  std::barrier all_held(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        std::vector<CellPool<Value>::Cell*> held;
        for (int i = 0; i < kHeld; ++i) {
          auto* cell = pool.take(true);
          // A cell fresh from the pool must read zero; anything else means another thread still
          // holds it.
          if (cell->_val.a != 0) doubled = true;
          cell->_val.a = t + 1;
          held.push_back(cell);
        }
        // On rounds 0, 10, 20, 30 and 40 every thread waits at the barrier while it holds its 100
        // cells. This forces 400 cells out at once, which needs the pool's capacity to reach at
        // least 520.
        if (round % 10 == 0) all_held.arrive_and_wait();
        for (auto* cell : held) {
          // The owner's mark must survive until give-back; a changed value means another thread
          // was handed the same cell.
          if (cell->_val.a != t + 1) doubled = true;
          cell->_val.a = 0;
          pool.give_back(cell);
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_FALSE(doubled.load());
  // 400 cells held at once need zone 3 (capacity 520); a taker that found the
  // stack empty while zone 3 was being filled may add zone 4 as well.
  int zones = pool.get_nbr_zones();
  EXPECT_GE(zones, 4);
  EXPECT_LE(zones, 5);
  // Every cell is back, so the free count equals the capacity of however many zones were made.
  EXPECT_EQ(pool.get_nbr_avail(), nuv::conc::CellPoolBase::get_total_size(zones));
}

TEST(Event, ArgumentsComeBackInOrderAndType) {
  // take_event draws a cell from the shared event pool and names it. Arguments are read back first
  // in, first out.
  Event& event = take_event("Test::arguments");
  EXPECT_STREQ(event.get_name(), "Test::arguments");
  event.push(7);
  event.push(0.5f);
  // The long string is pushed and popped like the other types.
  event.push(std::string("a string long enough to live outside the object itself"));
  event.push(-3LL);
  // A pointer argument round-trips as the same address.
  event.push(&event);
  EXPECT_EQ(event.pop<int>(), 7);
  EXPECT_EQ(event.pop<float>(), 0.5f);
  EXPECT_EQ(event.pop<std::string>(), "a string long enough to live outside the object itself");
  EXPECT_EQ(event.pop<long long>(), -3);
  EXPECT_EQ(event.pop<Event*>(), &event);
  // The cell is returned to the pool once this handle is done with it.
  event.give_back();
}

TEST(Event, AWrongTypeIsLoggedAndReadAnyway) {
  LogCapture log;
  Event& event = take_event("Test::mismatch");
  event.push(7);
  event.push(0.5f);
  // The copy reads from the first argument on its own, so `event` still holds both values for the
  // second half of the test.
  Event copy(event);
  // A type mismatch does not stop the read: the entry's raw bytes are taken as the requested type.
  // The int 7 read as a float keeps the bit pattern 7, and the float 0.5f read as an int gives
  // 0x3F000000.
  float as_float = copy.pop<float>();
  int as_int = copy.pop<int>();
  uint32_t bits;
  std::memcpy(&bits, &as_float, sizeof bits);
  EXPECT_EQ(bits, 7u);
  EXPECT_EQ(as_int, 0x3F000000);
  auto entries = log.entries();
  // Each mismatched read logs one line naming the requested type, then the stored type, through
  // typeid names.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].level, 2);
  EXPECT_EQ(entries[0].message, std::string("Expected ") + typeid(float).name() + " got " + typeid(int).name());
  EXPECT_EQ(entries[1].message, std::string("Expected ") + typeid(int).name() + " got " + typeid(float).name());
  EXPECT_NE(entries[0].source.find("Event"), std::string::npos);

  // A string read from another type's entry is empty; reading past the end
  // gives a default value. Neither reads outside the entries.
  log.clear();
  // This second copy starts again at the first argument, the int 7.
  Event again(event);
  EXPECT_EQ(again.pop<std::string>(), "");
  EXPECT_EQ(again.pop<float>(), 0.5f);
  // Only two entries exist, so this third read is past the end.
  EXPECT_EQ(again.pop<double>(), 0.0);
  // Two log lines come out of these three reads.
  EXPECT_EQ(log.entries().size(), 2u);
  event.give_back();
}

TEST(Event, ACopyReadsFromTheFirstArgument) {
  Event& event = take_event("Test::copy");
  // The original is read past its first two arguments before it is copied.
  for (int i = 0; i < 4; ++i) event.push(i);
  EXPECT_EQ(event.pop<int>(), 0);
  EXPECT_EQ(event.pop<int>(), 1);
  Event copy(event);
  // The copy starts at argument 0 whatever the original's read position.
  EXPECT_EQ(copy.pop<int>(), 0);
  // Reading the copy does not move the original, which goes on at 2.
  EXPECT_EQ(event.pop<int>(), 2);
  Event assigned;
  // Assignment behaves like copy construction: reading starts from the first argument.
  assigned = copy;
  EXPECT_EQ(assigned.pop<int>(), 0);
  event.give_back();
}

TEST(Event, RoutingValuesGoInFront) {
  Event& event = take_event("Test::front");
  event.push(std::string("payload"));
  for (int i = 0; i < 20; ++i) event.push_front(i);  // more than the room kept in front
  // Each push_front goes before the one pushed just before it, so 0..19 pushed this way come out
  // 19 down to 0. They still come out ahead of the payload pushed earlier.
  for (int i = 19; i >= 0; --i) ASSERT_EQ(event.pop<int>(), i);
  EXPECT_EQ(event.pop<std::string>(), "payload");
  event.give_back();
}

TEST(Event, ManyStringsSurviveTheBufferGrowing) {
  Event& event = take_event("Test::grow");
  // The 200 strings cycle through lengths 0–39 and letters a–z, so the buffer grows many times
  // while earlier strings are still in it.
  for (int i = 0; i < 200; ++i) event.push(std::string(static_cast<size_t>(i % 40), static_cast<char>('a' + i % 26)));
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(event.pop<std::string>(), std::string(static_cast<size_t>(i % 40), static_cast<char>('a' + i % 26)));
  event.give_back();
}

TEST(Event, PoolGrowsByAZoneAfterSixtyFourTakes) {
  EventProvider& provider = EventProvider::use_instance();
  // The provider's pool starts with one zone of 64 free cells.
  EXPECT_EQ(provider.get_nbr_avail(), 64u);
  std::vector<Event*> taken;
  for (int i = 0; i < 64; ++i) taken.push_back(&take_event("Test::many"));
  EXPECT_EQ(provider.get_nbr_avail(), 0u);
  EXPECT_EQ(provider.get_nbr_zones(), 1);
  // The 65th take finds none free and adds zone 1 (96), handing one out, so 95 remain.
  taken.push_back(&take_event("Test::many"));
  EXPECT_EQ(provider.get_nbr_zones(), 2);
  EXPECT_EQ(provider.get_nbr_avail(), 95u);
  for (Event* e : taken) e->give_back();
  // All 65 are back, so 64+96=160 are free.
  EXPECT_EQ(provider.get_nbr_avail(), 160u);
}

// A cell goes back when its journey is over and no handle copy holds it;
// never while one does, and never twice.
TEST(Event, TheLastReferenceReturnsTheCell) {
  EventProvider& provider = EventProvider::use_instance();
  // The free count before any case. Each case must end with exactly this many, so a lost cell
  // shows as one fewer and a double return as one more.
  const unsigned all = provider.get_nbr_avail();
  struct Case {
    const char* what;
    int copies_before;      // copies destroyed before the give-back
    int copies_after;       // copies alive across the give-back
    int give_backs;
  };
  const Case cases[] = {
      {"taken and given back", 0, 0, 1},
      {"a copy destroyed first", 1, 0, 1},
      {"a copy kept alive", 0, 1, 1},
      {"two copies kept alive", 0, 2, 1},
      {"given back twice", 0, 0, 2},
      {"given back twice with a copy", 1, 1, 2},
  };
  for (const Case& c : cases) {
    Event& event = take_event("Test::refs");
    event.push(std::string("held"));
    EXPECT_EQ(provider.get_nbr_avail(), all - 1) << c.what;
    // Each copy is made and destroyed within the statement, before any give-back, so none of them
    // may return the cell.
    for (int i = 0; i < c.copies_before; ++i) Event copy(event);
    EXPECT_EQ(provider.get_nbr_avail(), all - 1) << c.what;
    {
      // Copies alive across the give-back keep the cell out of the pool. They are destroyed at the
      // closing brace, and then the cell goes back.
      std::vector<Event> kept(static_cast<size_t>(c.copies_after), event);
      // A second give_back on the same handle must not return the cell again, or the count would
      // come out one higher.
      for (int i = 0; i < c.give_backs; ++i) event.give_back();
      if (c.copies_after > 0) {
        EXPECT_EQ(provider.get_nbr_avail(), all - 1) << c.what;
        // A live copy still reads the argument and the name after the original handle was given
        // back.
        EXPECT_EQ(kept.back().pop<std::string>(), "held") << c.what;
        EXPECT_STREQ(kept.back().get_name(), "Test::refs") << c.what;
      }
    }
    EXPECT_EQ(provider.get_nbr_avail(), all) << c.what;
  }
}

TEST(Event, HandlesWithoutACellKeepTheirOwnArguments) {
  Event local;
  // A default-constructed handle has no pool cell and keeps pushed arguments itself.
  EXPECT_FALSE(local.has_cell());
  local.push(3);
  Event copy(local);
  EXPECT_EQ(copy.pop<int>(), 3);
  // With no cell, give_back has nothing to return and leaves the arguments in place.
  local.give_back();  // nothing to give back
  // The copy's read did not move this handle's position, so 3 is still the first value here.
  EXPECT_EQ(local.pop<int>(), 3);
}

}  // namespace
