// The pool of render caches on the software device: entries come back to
// the next taker of their kind, kinds never share, and an engine's release
// drops the pool's caches while copies held elsewhere keep theirs.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "../ulix/directx/engine_fixture.h"
#include "nuv/dravo/CachePool.h"
#include "nuv/dravo/GraphicContext.h"
#include "nuv/ulix/directx/Cache.h"

using nuv::dravo::CachePool;
using nuv::dravo::GraphicContext;
using nuv::ulix::Cache;
using nuv::wexa::Rect;
using nuv::wexa::Size;

namespace {

class CachePoolTest : public directx_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    open(32, 32);
    context = std::make_unique<GraphicContext>(*gc);
  }
  // As a view's teardown does, before the engine goes.
  void TearDown() override {
    CachePool::use_instance().release_engine(engine.get());
    context.reset();
    EngineTest::TearDown();
  }

  CachePool::Item take(int repeat_x, int repeat_y, int smooth) {
    return CachePool::use_instance().take(*context, repeat_x, repeat_y, smooth);
  }

  std::unique_ptr<GraphicContext> context;
};

}  // namespace

TEST_F(CachePoolTest, AGivenBackEntryGoesToTheNextTakerOfItsKind) {
  CachePool::Item a = take(0, 0, 1);
  CachePool::Item b = take(0, 0, 1);
  ASSERT_FALSE(a.is_empty());
  ASSERT_FALSE(b.is_empty());
  EXPECT_NE(&a.use_cache(), &b.use_cache());
  // The context draws into its own cache.
  EXPECT_EQ(&a.use_context().get(), &a.use_cache());

  // Size and content stay with the cache.
  a.use_cache().resize(Size(16, 8));
  Cache* recycled = &a.use_cache();
  a.recycle();
  EXPECT_TRUE(a.is_empty());
  CachePool::Item again = take(0, 0, 1);
  EXPECT_EQ(&again.use_cache(), recycled);
  EXPECT_EQ(again.use_cache().use_impl().get_size(), Size(16, 8));
  EXPECT_NE(&take(0, 0, 1).use_cache(), recycled);
}

TEST_F(CachePoolTest, KindsThatDifferInOneOptionNeverShareACache) {
  std::set<Cache*> caches;
  for (int round = 0; round < 2; ++round) {
    for (int x = 0; x < 2; ++x) {
      for (int y = 0; y < 2; ++y) {
        for (int smooth = 0; smooth < 2; ++smooth) {
          CachePool::Item item = take(x, y, smooth);
          // Given back at once: the next kind would get it if kinds shared.
          caches.insert(&item.use_cache());
          item.recycle();
        }
      }
    }
  }
  // Eight kinds, each entry taken again in the second round.
  EXPECT_EQ(caches.size(), 8u);
}

TEST_F(CachePoolTest, ACopyOutlivesTheReleaseOfItsEngine) {
  // An engine that never took anything.
  CachePool::use_instance().release_engine(nullptr);

  CachePool::Item copy;
  EXPECT_TRUE(copy.is_empty());
  {
    CachePool::Item item = take(1, 0, 1);
    copy = item;
  }
  Cache* kept = &copy.use_cache();
  CachePool::use_instance().release_engine(engine.get());
  // Still usable: resized and drawn into.
  copy.use_cache().resize(Size(8, 8));
  ASSERT_TRUE(engine->begin());
  copy.use_context().get().set_fill_color(nuv::ulix::Color(1.f, 1.f, 0.f, 0.f));
  copy.use_context().get().fill_rect(Rect(0, 0, 8, 8));
  engine->end();
  // A take after the release builds a new cache.
  CachePool::Item fresh = take(1, 0, 1);
  EXPECT_NE(&fresh.use_cache(), kept);
  EXPECT_EQ(fresh.use_cache().use_impl().get_size(), Size(0, 0));
}
