/*
 * Holds the out-of-line destructor of the scrollable-content interface.
 */
#include "BundleScrollable.h"

namespace nuv::pinst {

BundleScrollable::~BundleScrollable() = default;

}  // namespace nuv::pinst
