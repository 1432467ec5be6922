/*
 * Holds the process-wide widget factory and the built-in widgets it makes. Each create call
 * allocates with `new` and hands the unbound widget to the caller, who owns it. `get` falls back
 * to the built-in instance whenever nothing is installed, so it never answers null.
 */
#include "WidgetFactory.h"

#include "WidgetButton.h"
#include "WidgetClickZone.h"
#include "WidgetFlipFlop.h"
#include "WidgetImage.h"
#include "WidgetLabel.h"
#include "WidgetProgress.h"
#include "WidgetScrollImage.h"
#include "WidgetTextField.h"
#include "WidgetWindow.h"

namespace nuv::pinst {

namespace {

// Has static duration, so `get` can answer before any install, or without one.
WidgetFactory g_built_in;
WidgetFactory* g_installed = nullptr;

}  // namespace

// Stores the pointer without owning it; null makes `get` answer the built-in factory again.
void WidgetFactory::install(WidgetFactory* factory) { g_installed = factory; }

WidgetFactory* WidgetFactory::get() { return g_installed ? g_installed : &g_built_in; }

WidgetWindow* WidgetFactory::create_window(const std::string& title) { return new WidgetWindow(title); }
WidgetImage* WidgetFactory::create_image() { return new WidgetImage(); }
WidgetClickZone* WidgetFactory::create_click_zone() { return new WidgetClickZone(); }
WidgetScrollImage* WidgetFactory::create_scroll_image() { return new WidgetScrollImage(); }
WidgetButton* WidgetFactory::create_button() { return new WidgetButton(); }
WidgetFlipFlop* WidgetFactory::create_flip_flop() { return new WidgetFlipFlop(); }
WidgetTextField* WidgetFactory::create_text_input() { return new WidgetTextField(); }
WidgetLabel* WidgetFactory::create_text_label() { return new WidgetLabel(); }
WidgetProgress* WidgetFactory::create_progress() { return new WidgetProgress(); }

}  // namespace nuv::pinst
