#include "TalvioGui.h"

#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#include "TalvioSkin.h"
#include "mppi/DspInterface.h"
#include "mppi/HostGuiInterface.h"
#include "mppi/ListenerBase.h"
#include "pengui/FontFactory.h"
#include "pengui/Messages.h"
#include "pengui/PicDataFactory.h"
#include "pengui/WindowInterface.h"

namespace {

using talvio_skin::kFontName;
using talvio_skin::kPictures;
static_assert(std::size(kPictures) == TalvioGui::kNbrPictures, "one picture slot per skin entry");

// The cutoff's distortion-routing neighbour: its highlight sits elsewhere.
constexpr int kRoutingParam = 4;
// The timer pass that applies pending values runs every 2 ms at best.
constexpr float kPumpPeriod = 0.001f;

// Picture names to indices: the skin table's, the same for every editor, so
// built once and never written again (editors of several instances read it),
// and never freed: a host may exit while another of its threads still
// builds an editor.
const std::map<std::string, int>& picture_names() {
  static const std::map<std::string, int>* const names = [] {
    auto* m = new std::map<std::string, int>;
    for (int i = 0; i < TalvioGui::kNbrPictures; ++i) (*m)[kPictures[i].name] = i;
    return m;
  }();
  return *names;
}

static_assert(std::atomic<std::thread::id>::is_always_lock_free, "the audio thread reads the editor's thread id");
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the audio thread writes pending slots");

// A pending slot: bit 31 pending, bit 30 refused once, bits 0..15 the
// source. The slot carries no value: whoever shows the change reads the
// parameter then, so a mark taken together with a newer one can never bring
// an older value back.
constexpr uint32_t kPendingBit = uint32_t(1) << 31;
// The control refused to show the change: a gesture on it held the
// parameter. The mark stays until the control takes the value.
constexpr uint32_t kRefusedBit = uint32_t(1) << 30;

int pending_source(uint32_t slot) { return int(uint16_t(slot)); }

// The highest source: whoever claimed the parameter last is among the marks,
// and the control takes a value only from a source the parameter's priority
// lets through (a lower one would be refused while the higher one holds it).
// A refusal stays recorded until the mark is taken.
uint32_t add_mark(uint32_t slot, int source) {
  const uint16_t code = uint16_t(source);
  if (!(slot & kPendingBit)) return kPendingBit | code;
  if (uint16_t(slot) > code) return slot;
  return kPendingBit | (slot & kRefusedBit) | code;
}

}  // namespace

TalvioGui::~TalvioGui() {
  // Controls and the trees send up messages when they stop or go: none may
  // reach the window once it is deleted.
  _open_flag.store(false, std::memory_order_release);
  // An edit still open goes unheard: what its text would set may be gone.
  if (_window_ptr) _window_ptr->end_text_input(false);
  _main_part.stop_interactions();
  _preset_part.stop_interactions();
  if (_window_ptr) {
    _window_ptr->set_background_root(nullptr);
    _window_ptr->set_control_root(nullptr);
  }
  delete _window_ptr;
  _window_ptr = nullptr;
  delete _host_ptr;
  _host_ptr = nullptr;
  delete[] _param_table_ptr;
  _param_table_ptr = nullptr;
}

void TalvioGui::set_dsp(mppi::DspInterface* dsp_ptr) {
  _dsp_ptr = dsp_ptr;
  const int nbr_param = dsp_ptr ? dsp_ptr->get_nbr_param() : 0;
  if (nbr_param != _nbr_param || !_pending_arr) {
    // Made here, before any parameter can change, so that set_param_val never allocates.
    _pending_arr.reset(new std::atomic<uint32_t>[size_t(nbr_param > 0 ? nbr_param : 1)]);
    for (int i = 0; i < nbr_param; ++i) _pending_arr[size_t(i)].store(0, std::memory_order_relaxed);
  }
  _nbr_param = nbr_param;
}

void TalvioGui::deinit() { _preset_part.deinit(); }

void TalvioGui::init() {
  if (_host_ptr) _host_ptr->init();
  if (load_skin() != 0) throw std::runtime_error("TalvioGui::init() : Cannot initialize GUI.");
}

int TalvioGui::load_skin() {
  _pic_data.resize(kNbrPictures);
  _pictures.resize(kNbrPictures);
  int result = 0;
  for (int i = 0; i < kNbrPictures && result == 0; ++i) {
    pengui::PicDataInterface* data_ptr = pengui::PicDataFactory::use_instance().create(kPictures[i].name);
    if (!data_ptr) {
      result = -1;
      break;
    }
    _pic_data[size_t(i)] = mppi::CountedPtr<pengui::PicDataInterface>(data_ptr);
    _pictures[size_t(i)].set_data(data_ptr);
    _pictures[size_t(i)].set_anchor(pengui::Point(kPictures[i].x, kPictures[i].y));
  }
  _fonts.resize(1);
  if (result == 0) {
    pengui::FontInterface* font_ptr = pengui::FontFactory::use_instance().create(kFontName);
    if (!font_ptr) {
      result = -1;
    } else {
      _fonts[0] = mppi::CountedPtr<pengui::FontInterface>(font_ptr);
    }
  }
  return result;
}

pengui::Picture& TalvioGui::use_picture(const char* name_ptr) {
  const int index = find_picture(name_ptr);
  if (index < 0) throw std::invalid_argument("TalvioGui::use_picture() : no such picture.");
  return use_picture(index);
}

int TalvioGui::find_picture(const char* name_ptr) {
  if (!name_ptr) return -1;
  const auto& names = picture_names();
  auto it = names.find(name_ptr);
  return it == names.end() ? -1 : it->second;
}

void TalvioGui::set_default_state() {
  if (_built) return;
  if (build_gui() != 0) throw std::runtime_error("TalvioGui::set_default_state() : Cannot build GUI.");
  _built = true;
}

int TalvioGui::build_gui() {
  if (_param_table_len != _nbr_param || !_param_table_ptr) {
    delete[] _param_table_ptr;
    _param_table_ptr = new mppi::MetaControl[size_t(_nbr_param > 0 ? _nbr_param : 1)];
    _param_table_len = _nbr_param;
  }
  // A second build lays the same controls out again instead of adding them twice.
  while (_main_group.get_nbr_controls() > 0) _main_group.remove_control_at(0);
  while (_bkg_split.get_nbr_children() > 0) _bkg_split.erase(0);
  while (_ctrl_split.get_nbr_children() > 0) _ctrl_split.erase(0);
  _main_part.init(*this);
  _preset_part.init(*this);
  _preset_part.build();
  const int result = _main_part.layout();
  _preset_part.init_setup();
  init_highlights();

  _bkg_item.set_picture(use_picture("bkg_21_main"));
  _bkg_split.set_orientation(0);
  _bkg_split.push_back(_bkg_item, kHeight);
  _bkg_split.set_position(pengui::Point(0, 0));
  _ctrl_split.set_orientation(0);
  _ctrl_split.push_back(_preset_group, kPresetBarHeight);
  _ctrl_split.push_back(_main_group, kMainPanelHeight);
  _ctrl_split.set_position(pengui::Point(0, 0));
  if (_window_ptr) {
    _window_ptr->set_background_root(&_bkg_split);
    _window_ptr->set_control_root(&_ctrl_split);
    _window_ptr->set_window_size(pengui::Point(_width, _height));
    _window_ptr->set_size(pengui::Point(_width, _height));
  }
  pengui::Invalidate all(0, 0, _width, _height);
  _ctrl_split.handle_message(all);
  return result;
}

void TalvioGui::init_highlights() {
  const int nbr_param = _dsp_ptr ? _dsp_ptr->get_nbr_param() : 0;
  for (int i = 0; i < nbr_param && i < _param_table_len; ++i) {
    pengui::ControlInterface* control_ptr = _param_table_ptr[i].get_control();
    if (!control_ptr) continue;
    control_ptr->set_nbr_highlights(3);
    pengui::Picture pic_0 = use_picture("tl_01_0");
    pengui::Picture pic_1 = use_picture("tl_01_1");
    if (i == kRoutingParam) {
      pic_0.set_anchor(pengui::Point(2, 18));
      pic_1.set_anchor(pengui::Point(2, 18));
    }
    control_ptr->set_highlight_pic(1, pic_1);
    control_ptr->set_highlight_pic(2, pic_0);
    control_ptr->set_highlight(0);
  }
}

void TalvioGui::get_size(int& width, int& height) {
  width = _width;
  height = _height;
}

bool TalvioGui::is_gui_thread() const {
  return _gui_thread.load(std::memory_order_acquire) == std::this_thread::get_id();
}

int TalvioGui::open(void* parent_ptr) {
  if (!_window_ptr) return -1;
  _gui_thread.store(std::this_thread::get_id(), std::memory_order_release);
  const double can_resize = _host_ptr ? _host_ptr->get_info_num("can_resize_window") : 0.0;
  _window_ptr->set_resizable(can_resize != 0.0);
  apply_pending_values();
  for (int i = 0; i < _nbr_param && i < _param_table_len; ++i) _param_table_ptr[i].update_from_param();
  const int result = _window_ptr->open(parent_ptr);
  if (result != 0) return result;
  pengui::SetTimer pump_timer(&_pump, kPumpPeriod, _pump_timer_id);
  _window_ptr->handle_message(pump_timer);
  _open_flag.store(true, std::memory_order_release);
  // What arrived between the refresh and now.
  apply_pending_values();
  return 0;
}

void TalvioGui::close() {
  _open_flag.store(false, std::memory_order_release);
  if (_dsp_ptr) _dsp_ptr->notify_gui_close();
  if (!_window_ptr) return;
  if (_pump_timer_id >= 0) {
    pengui::ClearTimer clear(_pump_timer_id);
    _window_ptr->handle_message(clear);
    _pump_timer_id = -1;
  }
  _window_ptr->close();
}

void TalvioGui::set_param_val(int index, float, int source) {
  if (index < 0 || index >= _nbr_param || !_pending_arr) return;
  // Other threads stop at the first two tests: no lock, no allocation, no
  // system call, nothing of the editor read.
  if (_open_flag.load(std::memory_order_acquire) && is_gui_thread() && _built) {
    // The value given may be older than the parameter's already. A mark
    // waiting in the slot stays: it is shown again at the next pass, outside
    // whatever gesture is setting this control now.
    if (!show_param(index, source, false)) mark(index, source, kRefusedBit);
    return;
  }
  // Marked after the caller changed the parameter (release): the pass that
  // takes the mark reads that value or a newer one.
  mark(index, source, 0);
}

void TalvioGui::mark(int index, int source, uint32_t extra_bits) {
  std::atomic<uint32_t>& slot = _pending_arr[size_t(index)];
  uint32_t old_slot = slot.load(std::memory_order_relaxed);
  while (!slot.compare_exchange_weak(old_slot, add_mark(old_slot, source) | extra_bits, std::memory_order_release,
                                     std::memory_order_relaxed)) {
  }
}

void TalvioGui::apply_pending_values() {
  if (!_built || !_pending_arr) return;
  for (int i = 0; i < _nbr_param && i < _param_table_len; ++i) {
    const uint32_t slot = _pending_arr[size_t(i)].exchange(0, std::memory_order_acq_rel);
    if (!(slot & kPendingBit)) continue;
    // A control held by a gesture refuses the value; it is offered again at
    // each pass until the gesture lets the parameter go.
    if (!show_param(i, pending_source(slot), (slot & kRefusedBit) != 0)) mark(i, pending_source(slot), kRefusedBit);
  }
}

bool TalvioGui::show_param(int index, int source, bool after_refusal) {
  if (!_dsp_ptr) return true;
  pengui::ControlInterface* control_ptr = _param_table_ptr[index].get_control();
  if (!control_ptr) return true;
  const double shown = control_ptr->get_value();
  if (!_param_table_ptr[index].set_value(static_cast<double>(_dsp_ptr->use_param(index).get_nrm_val()), source)) {
    return false;
  }
  // A value held back while the user held the control: the glide that the
  // release left running starts from the user's value, and would carry the
  // control, and the parameter with it, back there. The newer value wins.
  if (after_refusal && control_ptr->get_value() != shown) control_ptr->stop_interaction();
  return true;
}

int32_t TalvioGui::PendingPump::handle_message(pengui::MessageInterface& msg) {
  if (dynamic_cast<pengui::Notify*>(&msg)) _gui.apply_pending_values();
  return 0;
}

void TalvioGui::set_param_state(int index, int state) {
  if (index < 0 || index >= _nbr_param || index >= _param_table_len || !_param_table_ptr) return;
  if (pengui::ControlInterface* control_ptr = _param_table_ptr[index].get_control()) control_ptr->set_highlight(state);
}
