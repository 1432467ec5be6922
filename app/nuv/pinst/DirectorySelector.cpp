/*
 * Hands folder selection to the platform object, which is built with a reference back to this
 * selector so that it can read and update the path and title.
 */
#include "DirectorySelector.h"

#include "win32/DirectorySelectorImpl.h"

namespace nuv::pinst {

DirectorySelector::DirectorySelector() : _impl_aptr(new DirectorySelectorImpl(*this)) {}

DirectorySelector::~DirectorySelector() = default;

int DirectorySelector::select() { return _impl_aptr->select(); }

}  // namespace nuv::pinst
