// The process-wide pool of the drawing layer's render caches, kept per
// engine. A view leaving the render thread has the pool drop what it holds
// for the view's engine before the engine goes. Only that release is here;
// the caches themselves come with the retained drawing layer.
//
//   nuv::dravo::CachePool::use_instance().release_engine(&engine);   // render thread
#pragma once

#include "nuv/util/SingletonBase.h"

namespace nuv::ulix {
class DirectXEngine;
}

namespace nuv::dravo {

class CachePool : public util::SingletonBase<CachePool> {
 public:
  // Render thread: drops every cache made for the engine. The pool holds no
  // cache yet, so there is nothing to drop.
  void release_engine(ulix::DirectXEngine* engine) { (void)engine; }

 private:
  friend class util::SingletonBase<CachePool>;
  CachePool() = default;
};

}  // namespace nuv::dravo
