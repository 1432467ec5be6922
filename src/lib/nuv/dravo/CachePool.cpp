/*
 * Hands out pooled render caches, with one set of eight pools per engine, created on the engine's
 * first take. The options pick the pool index. On a cell's first use, take builds the cache and a
 * context over it. The Item it returns is a copy that shares both and records its cell and pool,
 * so recycle can give the cell back.
 */
#include "nuv/dravo/CachePool.h"

#include "nuv/dravo/GraphicContext.h"
#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/directx/Cache.h"

namespace nuv::dravo {

// Out of line, where the cache and the context are complete types.
CachePool::Item::Item() = default;
CachePool::Item::Item(const Item& other) = default;
CachePool::Item& CachePool::Item::operator=(const Item& other) = default;
CachePool::Item::~Item() = default;

void CachePool::Item::recycle() {
  if (_cell == nullptr) return;
  _pool->give_back(_cell);
  _cell = nullptr;
  _pool = nullptr;
}

CachePool::~CachePool() {
  // Each pool's destruction frees its cells with their caches.
  _pool_sets.clear();
}

CachePool::Item CachePool::take(GraphicContext& gc, int repeat_x, int repeat_y, int smooth) {
  ulix::GraphicContextInterface& device = gc.get();
  ulix::DirectXEngine* engine = &device.use_engine();
  std::unique_ptr<PoolSet>& set = _pool_sets[engine];
  if (!set) set = std::make_unique<PoolSet>();
  // For example, repeat_x 1, repeat_y 0 and smooth 1 give index 4 + 0 + 1 = 5.
  Pool& pool = set->pools[get_pool_index(repeat_x, repeat_y, smooth)];
  Pool::Cell* cell = pool.take(true);
  if (cell == nullptr) return Item();
  Item& master = cell->_val;
  // A cell taken again still holds its Item, so the same cache and context come back with their
  // last size and content.
  if (master._cache.is_null()) {
    try {
      master._cache = mem::SharedPtr<ulix::Cache>(new ulix::Cache(device, repeat_x, repeat_y, smooth));
      master._context = mem::SharedPtr<GraphicContext>(new GraphicContext(*master._cache));
    } catch (...) {
      // Undoing the half-made entry and returning the cell before rethrowing lets a later take
      // retry the construction from scratch.
      master._cache.release();
      pool.give_back(cell);
      throw;
    }
    master._cell = cell;
    master._pool = &pool;
  }
  return master;
}

void CachePool::release_engine(ulix::DirectXEngine* engine) {
  auto it = _pool_sets.find(engine);
  if (it == _pool_sets.end()) return;
  for (Pool& pool : it->second->pools) pool.clear();
}

}  // namespace nuv::dravo
