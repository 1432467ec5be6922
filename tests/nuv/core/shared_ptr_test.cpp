/*
 * Tests a reference-counted pointer. Null pointers never get a count, and copies and assignments
 * share one count that release lowers. The object is deleted once, when its last holder lets go.
 * Tracked adds one to a caller-owned atomic in its destructor, so each test can count deletions.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "nuv/mem/SharedPtr.h"

using nuv::mem::SharedPtr;

namespace {

struct Tracked {
  explicit Tracked(std::atomic<int>& deletions) : _deletions(deletions) {}
  virtual ~Tracked() { _deletions.fetch_add(1); }
  int value = 7;
  std::atomic<int>& _deletions;
};

}  // namespace

TEST(SharedPtr, NullPointersTouchNoCount) {
  SharedPtr<Tracked> empty;
  SharedPtr<Tracked> copy(empty);
  SharedPtr<Tracked> assigned;
  assigned = copy;
  assigned.release();
  EXPECT_TRUE(empty.is_null());
  EXPECT_TRUE(copy.is_null());
  EXPECT_EQ(copy.get_count(), 0);
  SharedPtr<Tracked> from_null(nullptr);
  EXPECT_FALSE(from_null);
}

TEST(SharedPtr, CopiesShareOneCountAndTheLastReleaseDeletesOnce) {
  std::atomic<int> deletions{0};
  {
    SharedPtr<Tracked> a(new Tracked(deletions));
    EXPECT_EQ(a.get_count(), 1);
    SharedPtr<Tracked> b(a);
    SharedPtr<Tracked> c;
    c = b;
    EXPECT_EQ(a.get_count(), 3);
    EXPECT_EQ(c->value, 7);

    a = a;  // itself
    b = c;  // another holder of the same object
    EXPECT_EQ(a.get_count(), 3);

    a.release();
    EXPECT_TRUE(a.is_null());
    a.release();  // released once only
    EXPECT_EQ(b.get_count(), 2);

    SharedPtr<Tracked> other(new Tracked(deletions));
    c = other;  // drops its share of the first object
    EXPECT_EQ(b.get_count(), 1);
    EXPECT_EQ(other.get_count(), 2);
    b.release();
    // Only the first object is gone, because b held its last share. The second object is still
    // held by other and c, and is deleted when they leave scope.
    EXPECT_EQ(deletions.load(), 1);
  }
  EXPECT_EQ(deletions.load(), 2);
}

TEST(SharedPtr, HoldersOnManyThreadsDeleteExactlyOnce) {
  // Repeating the round gives the threads' copies and releases more chances to interleave with the
  // release of original.
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> deletions{0};
    SharedPtr<Tracked> original(new Tracked(deletions));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      // The capture copies original here, on the calling thread, so the object stays alive after
      // original is released below.
      threads.emplace_back([copy = original] {
        std::vector<SharedPtr<Tracked>> mine;
        // Each thread makes 200 copies, so the count shared across the threads rises and falls at
        // the same time.
        for (int i = 0; i < 200; ++i) mine.push_back(copy);
        for (auto& p : mine) p.release();
      });
    }
    original.release();
    for (auto& t : threads) t.join();
    EXPECT_EQ(deletions.load(), 1);
  }
}
