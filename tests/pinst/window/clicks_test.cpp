// Buttons, flip-flops and click zones through scripts on the real widgets.
#include <gtest/gtest.h>

namespace {}  // namespace
