// The process-wide pool of the drawing layer's render caches, each with a
// drawing context over it, kept per engine and per kind (repeat in x,
// repeat in y, smoothing). A taker draws into the cache, draws its image
// elsewhere and gives the entry back; the next taker of the same kind gets
// the same cache, with the size and content it was left with. A view
// leaving the render thread has the pool drop its engine's caches before
// the engine goes. Render thread only.
//
//   CachePool::Item item = CachePool::use_instance().take(gc, 0, 0, 1);
//   item.use_cache().resize(size);
//   ... draw through item.use_context() ...
//   gc.get().draw_image_point(item.use_cache().get_image(), where);
//   item.recycle();                                  // before release_engine
//   ...
//   CachePool::use_instance().release_engine(&engine);
#pragma once

#include <map>
#include <memory>

#include "nuv/conc/CellPool.h"
#include "nuv/mem/SharedPtr.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::ulix {
class Cache;
class DirectXEngine;
}  // namespace nuv::ulix

namespace nuv::dravo {

class GraphicContext;

class CachePool : public util::SingletonBase<CachePool> {
 public:
  class Item;
  using Pool = conc::CellPool<Item>;

  // A share of one pooled cache and its context. Copies share both; the
  // last share to go deletes them, so a copy keeps them alive after the
  // pool dropped its own (though not past their engine).
  class Item {
   public:
    Item();
    Item(const Item& other);
    Item& operator=(const Item& other);
    virtual ~Item();

    ulix::Cache& use_cache() const { return *_cache; }
    GraphicContext& use_context() const { return *_context; }
    // No pooled entry behind it.
    bool is_empty() const { return _cell == nullptr; }
    // Gives the entry back to its pool for the next taker; this copy keeps
    // its shares until it goes.
    void recycle();

   private:
    friend class CachePool;

    mem::SharedPtr<ulix::Cache> _cache;
    mem::SharedPtr<GraphicContext> _context;
    conc::LockFreeCell<Item>* _cell = nullptr;
    Pool* _pool = nullptr;
  };

  // The options' index among an engine's pools.
  static int get_pool_index(int repeat_x, int repeat_y, int smooth) {
    return (repeat_x != 0) * 4 + (repeat_y != 0) * 2 + (smooth != 0);
  }

  ~CachePool() override;

  // An entry of the kind for the engine of the context, made on the first
  // take of its cell; an empty Item when the pool cannot grow any more.
  Item take(GraphicContext& gc, int repeat_x, int repeat_y, int smooth);
  // Drops every cache made for the engine (the pool keeps an empty set for
  // it). Nothing for an engine that never took one.
  void release_engine(ulix::DirectXEngine* engine);

 private:
  friend class util::SingletonBase<CachePool>;
  CachePool() = default;

  static constexpr int NBR_POOLS = 8;
  struct PoolSet {
    Pool pools[NBR_POOLS];
  };

  std::map<ulix::DirectXEngine*, std::unique_ptr<PoolSet>> _pool_sets;
};

}  // namespace nuv::dravo
