// The set of an engine's render caches, so the engine can save every cache's
// pixels when the device is lost and put them back after the reset. Each
// CacheImpl adds itself at construction and removes itself at destruction;
// nothing is owned. Render thread only.
#pragma once

#include <cstddef>
#include <set>

namespace nuv::ulix {

class CacheImpl;

class CacheManager {
 public:
  CacheManager() = default;
  virtual ~CacheManager() = default;

  void add(CacheImpl* cache);
  void remove(CacheImpl* cache);
  void save_all();
  void restore_all();
  void release_all();

  size_t size() const { return _caches.size(); }

 private:
  std::set<CacheImpl*> _caches;
};

}  // namespace nuv::ulix
