// Programs that link counting_new.cpp count every call of the global
// allocation functions, to show that warm paths allocate nothing.
#pragma once

namespace testsupport {

// Calls of operator new (every form) since the program started.
long allocation_count();

}  // namespace testsupport
