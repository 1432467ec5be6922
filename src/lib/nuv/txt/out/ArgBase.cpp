/*
 * Writes count copies of a character to the device with one put_char call each, and writes nothing
 * for a zero or negative count.
 */
#include "nuv/txt/out/ArgBase.h"

#include "nuv/txt/out/PrintInterface.h"

namespace nuv::txt::out {

void ArgBase::put_repeat(char c, int count) {
  for (int i = 0; i < count; ++i) _dev.put_char(c);
}

}  // namespace nuv::txt::out
