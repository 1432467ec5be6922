/*
 * Keeps raw pointers to the live caches in a set, so a repeated add has no effect. It runs save,
 * restore or release_texture on each cache in turn.
 */
#include "nuv/ulix/directx/CacheManager.h"

#include "nuv/ulix/directx/CacheImpl.h"

namespace nuv::ulix {

void CacheManager::add(CacheImpl* cache) { _caches.insert(cache); }

void CacheManager::remove(CacheImpl* cache) { _caches.erase(cache); }

void CacheManager::save_all() {
  for (CacheImpl* cache : _caches) cache->save();
}

void CacheManager::restore_all() {
  for (CacheImpl* cache : _caches) cache->restore();
}

void CacheManager::release_all() {
  for (CacheImpl* cache : _caches) cache->release_texture();
}

}  // namespace nuv::ulix
