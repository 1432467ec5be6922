/*
 * Keeps the pixels in a vector sized from a clamped size, and fills them all with one value.
 */
#include "pengui/RenderingBufferMemory.h"

#include <algorithm>

namespace pengui {

namespace {
Point non_negative(const Point& size) { return Point(std::max(size.get_x(), 0), std::max(size.get_y(), 0)); }
}  // namespace

RenderingBufferMemory::RenderingBufferMemory(const Point& size)
    : RenderingBufferInterface(non_negative(size)),
      _pixels(size_t(non_negative(size).get_x()) * size_t(non_negative(size).get_y()), 0) {}

void RenderingBufferMemory::fill(uint32_t pixel) { std::fill(_pixels.begin(), _pixels.end(), pixel); }

}  // namespace pengui
