/*
 * Ties each embedder to the layout manager singleton: a layout request queues it, destruction
 * unqueues it.
 */
#include "nuv/wexa/WidgetEmbedderBase.h"

#include "nuv/wexa/WidgetLayoutManager.h"

namespace nuv::wexa {

WidgetEmbedderBase::~WidgetEmbedderBase() { WidgetLayoutManager::use_instance().remove(*this); }

void WidgetEmbedderBase::invalidate_layout() { WidgetLayoutManager::use_instance().add(*this); }

}  // namespace nuv::wexa
