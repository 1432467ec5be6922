#include "TalvioGui.h"

#include "mppi/DspInterface.h"
#include "mppi/HostGuiInterface.h"
#include "pengui/WindowInterface.h"

TalvioGui::~TalvioGui() {
  delete _window_ptr;
  delete _host_ptr;
}

void TalvioGui::init() {
  if (_host_ptr) _host_ptr->init();
}

void TalvioGui::get_size(int& width, int& height) {
  width = 0;
  height = 0;
}

int TalvioGui::open(void*) { return -1; }

void TalvioGui::close() {
  if (_dsp_ptr) _dsp_ptr->notify_gui_close();
}
