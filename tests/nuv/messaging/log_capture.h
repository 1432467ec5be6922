// Collects what the log manager receives while a test runs (callback mode).
#pragma once

#include "../../common/log_capture.h"

namespace messaging_test {

using LoggedEntry = testsupport::LoggedEntry;
using LogCapture = testsupport::LogCapture;

}  // namespace messaging_test
