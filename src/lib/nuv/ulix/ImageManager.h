// The render thread's cache of Images and SprungImages loaded by name: one
// entry per engine, name and set of options, loaded once and shared by copy
// afterwards. Entries live until their engine is released or the render
// thread stops. Render thread only; no lock.
//
//   Image img = ImageManager::use_instance().get_image(gc, "nuv.next.on.png", nullptr, 0, 0, 1);
//   ...
//   ImageManager::use_instance().release_engine(&engine);   // the view goes
#pragma once

#include <map>
#include <memory>
#include <string>

#include "nuv/ulix/directx/Image.h"
#include "nuv/ulix/directx/SprungImage.h"
#include "nuv/util/SingletonBase.h"
#include "nuv/wexa/Rect.h"
#include "nuv/wexa/Size.h"

namespace nuv::ulix {

class Bitmap;
class DirectXEngine;
class GraphicContextInterface;

class ImageManager : public util::SingletonBase<ImageManager> {
 public:
  using Filter = void (*)(Bitmap&);

  struct Key {
    DirectXEngine* engine = nullptr;
    std::string name;
    Filter filter = nullptr;
    int repeat_x = 0;
    int repeat_y = 0;
    int smooth = 0;
    bool sprung = false;
    wexa::Rect centre;
    bool scaled = false;
    wexa::Size size;

    bool operator<(const Key& other) const;
  };

  class ImageContainer {
   public:
    ImageContainer() = default;
    ImageContainer(const ImageContainer&) = delete;
    ImageContainer& operator=(const ImageContainer&) = delete;
    virtual ~ImageContainer();

    Image* image = nullptr;
    SprungImage* sprung = nullptr;
  };

  ~ImageManager() override;

  Image get_image(GraphicContextInterface& gc, const std::string& name, Filter filter, int repeat_x, int repeat_y,
                  int smooth);
  Image get_scaled_image(GraphicContextInterface& gc, const std::string& name, const wexa::Size& size,
                         Filter filter, int repeat_x, int repeat_y, int smooth);
  SprungImage get_sprung_image(GraphicContextInterface& gc, const std::string& name, const wexa::Rect& centre,
                               Filter filter, int repeat_x, int repeat_y, int smooth);

  void release_engine(DirectXEngine* engine);
  void release_all();

  size_t size() const { return _map.size(); }

  // Blue, green and red become (B + G + R) × 85 / 256; alpha stays.
  static void desaturate(Bitmap& bitmap);

 private:
  friend class util::SingletonBase<ImageManager>;
  ImageManager() = default;

  ImageContainer* find_or_load(GraphicContextInterface& gc, const Key& key);

  std::map<Key, std::unique_ptr<ImageContainer>> _map;
};

}  // namespace nuv::ulix
