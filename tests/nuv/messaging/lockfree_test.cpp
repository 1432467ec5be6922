// The lock-free stack and queue: the dummy's way through the queue, and many
// producers with one consumer, with cells recycled through a stack.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "nuv/conc/LockFreeQueue.h"
#include "nuv/conc/LockFreeStack.h"
#include "thread_waits.h"

namespace {

using nuv::conc::LockFreeCell;
using nuv::conc::LockFreeQueue;
using nuv::conc::LockFreeStack;

struct Item {
  int producer = -1;
  int seq = -1;
};
using Cell = LockFreeCell<Item>;

#if defined(__SANITIZE_THREAD__)
constexpr int kItemsPerProducer = 20000;
#else
constexpr int kItemsPerProducer = 200000;
#endif

TEST(LockFree, CellLayout) {
  static_assert(sizeof(LockFreeCell<int>) == 64);
  static_assert(sizeof(LockFreeCell<char[32]>) == 64);
  static_assert(sizeof(LockFreeCell<char[33]>) == 128);
  Cell cell;
  EXPECT_EQ(reinterpret_cast<char*>(&cell._val) - reinterpret_cast<char*>(&cell), 32);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(&cell) % 64, 0u);
}

TEST(LockFree, QueueHandsOutItsCellsAndNeverTheDummy) {
  LockFreeQueue<Item> queue;
  const auto* dummy = queue.get_dummy();
  EXPECT_EQ(queue.pop(), nullptr);
  EXPECT_EQ(queue.pop(), nullptr);
  EXPECT_EQ(queue.get_head(), dummy);
  EXPECT_EQ(queue.get_tail(), dummy);

  Cell a, b;
  queue.push(&a);
  EXPECT_EQ(queue.pop(), &a);  // the dummy went back in behind it
  EXPECT_EQ(queue.pop(), nullptr);
  EXPECT_EQ(queue.get_head(), dummy);
  EXPECT_EQ(queue.get_tail(), dummy);

  queue.push(&a);
  queue.push(&b);
  EXPECT_EQ(queue.pop(), &a);
  queue.push(&a);  // a popped cell is reused at once
  EXPECT_EQ(queue.pop(), &b);
  EXPECT_EQ(queue.pop(), &a);
  EXPECT_EQ(queue.pop(), nullptr);
}

TEST(LockFree, StackIsLastInFirstOut) {
  LockFreeStack<Item> stack;
  Cell cells[3];
  EXPECT_EQ(stack.pop(), nullptr);
  for (auto& c : cells) stack.push(&c);
  EXPECT_EQ(stack.pop(), &cells[2]);
  EXPECT_EQ(stack.pop(), &cells[1]);
  stack.push(&cells[2]);
  EXPECT_EQ(stack.pop(), &cells[2]);
  EXPECT_EQ(stack.pop(), &cells[0]);
  EXPECT_EQ(stack.pop(), nullptr);
  EXPECT_TRUE(stack.is_empty());
}

// Producers take free cells from a shared stack, fill them and push them on
// the queue; the consumer checks each producer's order and recycles the
// cells. With few cells, every cell is reused thousands of times. A side
// that finds nothing to take spins on the structure a little, then sleeps
// until the other side gives: no side waits for a time slice.
void run_producers_and_consumer(int producers) {
  LockFreeQueue<Item> queue;
  LockFreeStack<Item> free_cells;
  std::vector<Cell> cells(64);
  for (auto& c : cells) free_cells.push(&c);
  thread_waits::Bell queued, freed;
  std::atomic<bool> stalled{false};

  std::vector<std::thread> threads;
  for (int p = 0; p < producers; ++p) {
    threads.emplace_back([&, p] {
      for (int seq = 0; seq < kItemsPerProducer; ++seq) {
        Cell* cell = nullptr;
        if (!freed.wait_until([&] { return (cell = free_cells.pop()) != nullptr; })) {
          stalled = true;
          return;
        }
        cell->_val = Item{p, seq};
        queue.push(cell);
        queued.ring();
      }
    });
  }
  std::vector<int> next(static_cast<size_t>(producers), 0);
  long received = 0, out_of_order = 0, strangers = 0;
  const long total = static_cast<long>(producers) * kItemsPerProducer;
  while (received < total) {
    Cell* cell = nullptr;
    if (!queued.wait_until([&] { return (cell = queue.pop()) != nullptr; })) {
      stalled = true;
      break;
    }
    Item item = cell->_val;
    if (item.producer < 0 || item.producer >= producers) {
      ++strangers;
    } else {
      if (item.seq != next[static_cast<size_t>(item.producer)]) ++out_of_order;
      next[static_cast<size_t>(item.producer)] = item.seq + 1;
    }
    ++received;
    free_cells.push(cell);
    freed.ring();
  }
  for (auto& t : threads) t.join();
  ASSERT_FALSE(stalled) << received << " of " << total << " items arrived";
  EXPECT_EQ(strangers, 0);
  EXPECT_EQ(out_of_order, 0);
  EXPECT_EQ(queue.pop(), nullptr);
  for (int p = 0; p < producers; ++p) EXPECT_EQ(next[static_cast<size_t>(p)], kItemsPerProducer);
  int free_count = 0;
  while (free_cells.pop()) ++free_count;
  EXPECT_EQ(free_count, 64);
}

TEST(LockFree, OneProducerKeepsItsOrder) { run_producers_and_consumer(1); }
TEST(LockFree, FourProducersEachKeepTheirOrder) { run_producers_and_consumer(4); }

// Threads pop and push the same cells at random: none is lost or doubled.
TEST(LockFree, StackUnderContentionLosesAndDoublesNothing) {
  LockFreeStack<Item> stack;
  std::vector<Cell> cells(32);
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i]._val.seq = static_cast<int>(i);
    stack.push(&cells[i]);
  }
  std::vector<std::thread> threads;
  std::atomic<bool> doubled{false};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      std::vector<Cell*> held;
      for (int round = 0; round < kItemsPerProducer; ++round) {
        if (Cell* c = stack.pop()) {
          if (c->_val.producer != -1) doubled = true;  // someone else holds it too
          c->_val.producer = 1;
          held.push_back(c);
        }
        if (held.size() > 3 || (round % 3 == 0 && !held.empty())) {
          Cell* c = held.back();
          held.pop_back();
          c->_val.producer = -1;
          stack.push(c);
        }
      }
      for (Cell* c : held) {
        c->_val.producer = -1;
        stack.push(c);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_FALSE(doubled.load());
  std::vector<bool> seen(cells.size(), false);
  while (Cell* c = stack.pop()) {
    EXPECT_FALSE(seen[static_cast<size_t>(c->_val.seq)]);
    seen[static_cast<size_t>(c->_val.seq)] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
}

}  // namespace
