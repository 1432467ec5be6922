// A picture carried from the GUI thread to the render thread, without key
// frames. The owner stages a width, a height and a pointer to its pixels
// (ulix::Bitmap's format, premultiplied) and commits: the pixels are copied
// into the current transaction, so the owner's buffer may go as soon as
// `commit` returns. When the record is applied the render side copies them
// into its own ulix::Bitmap and calls the owner's change notice.
//
//   TypeBitmap<Sprite> _bitmap{this, &Sprite::bitmap_changed};
//   _bitmap.stage(picture);                   // GUI thread
//   _bitmap.commit();
//   ...
//   const ulix::Bitmap& b = _bitmap.use_bitmap();   // render thread
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "nuv/dravo/Transaction.h"
#include "nuv/dravo/private/TransactionMaster.h"
#include "nuv/ulix/Bitmap.h"

namespace nuv::dravo {

template <class Owner>
class TypeBitmap {
 public:
  using Notice = void (Owner::*)();

  // The payload: the two sizes, then the pixels row after row.
  static constexpr std::size_t HEADER_SIZE = 8;

  TypeBitmap(Owner* owner, Notice change_notice) : _owner(owner), _change_notice(change_notice) {}
  TypeBitmap(const TypeBitmap&) = delete;
  TypeBitmap& operator=(const TypeBitmap&) = delete;
  virtual ~TypeBitmap() = default;

  // --- GUI thread.

  // Stages the bitmap's size and pixels (not copied before `commit`).
  void stage(const ulix::Bitmap& bitmap) {
    _width = bitmap.get_width();
    _height = bitmap.get_height();
    _pixels = bitmap.get_data();
  }

  // Records the staged picture. A size that is negative or that no payload
  // can hold throws std::bad_alloc, recording nothing; staged sizes without
  // pixels record a transparent picture.
  void commit() {
    const std::size_t bytes = get_pixel_bytes(_width, _height);
    std::vector<unsigned char> payload(HEADER_SIZE + bytes);
    const int32_t size[2] = {_width, _height};
    std::memcpy(payload.data(), size, HEADER_SIZE);
    if (bytes > 0 && _pixels != nullptr) std::memcpy(payload.data() + HEADER_SIZE, _pixels, bytes);
    TransactionMaster::use_transaction().push(&record_set_bitmap, this, static_cast<std::uint32_t>(payload.size()),
                                              payload.data());
  }

  int _width = 0;
  int _height = 0;
  const ulix::PixArgb* _pixels = nullptr;

  // --- Render thread.

  const ulix::Bitmap& use_bitmap() const { return _bitmap; }

  // Stores the picture of a payload and tells the owner. A payload whose
  // size does not match its header is ignored.
  void proc_set_bitmap(std::uint32_t size, const void* payload) {
    if (size < HEADER_SIZE) return;
    int32_t dims[2];
    std::memcpy(dims, payload, HEADER_SIZE);
    if (dims[0] < 0 || dims[1] < 0) return;
    const std::size_t bytes = static_cast<std::size_t>(dims[0]) * static_cast<std::size_t>(dims[1]) * 4;
    if (bytes != size - HEADER_SIZE) return;
    _bitmap.resize(dims[0], dims[1]);
    if (bytes > 0) std::memcpy(_bitmap.get_data(), static_cast<const unsigned char*>(payload) + HEADER_SIZE, bytes);
    if (_change_notice != nullptr) (_owner->*_change_notice)();
  }

 private:
  // The bytes of width × height pixels, when a payload can carry them.
  static std::size_t get_pixel_bytes(int width, int height) {
    if (width < 0 || height < 0) throw std::bad_alloc();
    const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    if (bytes > std::numeric_limits<std::uint32_t>::max() - HEADER_SIZE - Transaction::RECORD_ALIGN)
      throw std::bad_alloc();
    return static_cast<std::size_t>(bytes);
  }

  static void record_set_bitmap(void* target, std::uint32_t size, void* payload) {
    static_cast<TypeBitmap*>(target)->proc_set_bitmap(size, payload);
  }

  Owner* _owner;
  Notice _change_notice;
  ulix::Bitmap _bitmap;
};

}  // namespace nuv::dravo
