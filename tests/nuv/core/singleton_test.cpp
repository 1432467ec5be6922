/*
 * Tests SingletonBase. use_instance builds the instance on first use, and builds it only once when
 * eight threads race. After a constructor throws, the next use tries again. At exit, instances are
 * destroyed in the reverse order in which their construction finished. Each class befriends
 * SingletonBase so that only it can call the private constructor. Each destructor writes the class
 * name to stderr, so a death test can match the order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "nuv/util/SingletonBase.h"
#include "thread_waits.h"

using nuv::util::SingletonBase;

namespace {

// The flush pushes each name out while the process is exiting, in the order the destructors run.
void note(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

class First : public SingletonBase<First> {
 public:
  ~First() override { note("~First\n"); }

 private:
  friend class SingletonBase<First>;
  First() = default;
};

class Second : public SingletonBase<Second> {
 public:
  ~Second() override { note("~Second\n"); }

 private:
  friend class SingletonBase<Second>;
  Second() = default;
};

class Third : public SingletonBase<Third> {
 public:
  ~Third() override { note("~Third\n"); }

 private:
  friend class SingletonBase<Third>;
  Third() = default;
};

// Makes First as it is made.
class Fourth : public SingletonBase<Fourth> {
 public:
  ~Fourth() override { note("~Fourth\n"); }

 private:
  friend class SingletonBase<Fourth>;
  Fourth() { First::use_instance(); }
};

// Uses First as it goes, after First has gone.
class LateUser : public SingletonBase<LateUser> {
 public:
  ~LateUser() override {
    First::use_instance();
    note("~LateUser\n");
  }

 private:
  friend class SingletonBase<LateUser>;
  LateUser() = default;
};

std::atomic<int> g_slow_constructions{0};

class Slow : public SingletonBase<Slow> {
 private:
  friend class SingletonBase<Slow>;
  Slow() {
    g_slow_constructions.fetch_add(1);
    // The sleep keeps construction in progress while the other threads arrive. Only one
    // construction shows that they waited instead of building a second instance.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
};

// Attempts are numbered from 1, and only attempt 1 throws, so the instance that succeeds carries
// attempt 2.
int g_flaky_attempts = 0;

class Flaky : public SingletonBase<Flaky> {
 public:
  int attempt;

 private:
  friend class SingletonBase<Flaky>;
  Flaky() : attempt(++g_flaky_attempts) {
    if (attempt == 1) throw std::runtime_error("not yet");
  }
};

}  // namespace

TEST(SingletonBase, ConcurrentFirstUsesCreateOneInstance) {
  thread_waits::Count go;
  std::vector<Slow*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // All eight threads block until go is set to 1. They then call use_instance at nearly the
      // same moment.
      go.wait_for(1);
      seen[t] = &Slow::use_instance();
    });
  }
  go.set(1);
  for (auto& t : threads) t.join();
  for (Slow* s : seen) EXPECT_EQ(s, seen[0]);
  EXPECT_EQ(g_slow_constructions.load(), 1);
  EXPECT_EQ(&Slow::use_instance(), seen[0]);
}

TEST(SingletonBase, AFailedConstructionIsRetriedByTheNextUse) {
  EXPECT_THROW(Flaky::use_instance(), std::runtime_error);
  EXPECT_EQ(Flaky::use_instance().attempt, 2);
  EXPECT_EQ(Flaky::use_instance().attempt, 2);
  // The throw left no instance behind. The third use got the instance from the second use, so only
  // two constructions ran.
  EXPECT_EQ(g_flaky_attempts, 2);
}

// Construction finishes in this order: LateUser, Third, First (inside Fourth), Fourth, Second.
// Reversed, that gives the expected text. The regex is anchored at both ends, so a second ~First
// would fail the match. EXPECT_EXIT runs the block in a child process, so the exit-time
// destruction does not end this test run.
TEST(SingletonBaseDeathTest, DestroyedOnceAtExitInReverseOfTheirMaking) {
  // Made in another order than this file names them: Fourth's constructor
  // makes First, which therefore goes after Fourth. A use after an
  // instance has gone makes another, which is never deleted.
  EXPECT_EXIT(
      {
        LateUser::use_instance();
        Third::use_instance();
        Fourth::use_instance();
        Second::use_instance();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^~Second\n~Fourth\n~First\n~Third\n~LateUser\n$");
}
