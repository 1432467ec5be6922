// The Engine's listener and the page driver, through the real Engine and GUI
// run loop with the request-level fake widgets. The driver's steps reach a
// window of the stand-in made here, whose procedure clicks the fake widget
// under the pointer the way the real widgets would.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine.h"
#include "EngineListener.h"
#include "PageDriver.h"
#include "PngFile.h"
#include "fake_gui.h"
#include "nuv/task/RunLoopGui.h"
#include "pinst_test_util.h"
#include "win32_testing_desktop.h"

namespace {

using nuv::pinst::Engine;
using Strings = std::vector<std::string>;

// What the listener hears, with what the GUI side shows at that moment.
class RecordingListener : public nuv::pinst::EngineListener {
 public:
  explicit RecordingListener(pinst_test::FakeGui& gui) : _gui(gui) {}
  void on_synchronized(Engine&) override {
    std::string text = "synchronized:";
    for (const auto& record : _gui.records())
      text += " " + std::to_string(record->id) + (record->deleted ? " deleted" : record->shown ? " shown" : " hidden");
    events.push_back(text);
  }
  void on_signal_armed(Engine& engine) override {
    events.push_back(std::string("armed ") + (engine.is_signal_armed() ? "1" : "0"));
  }
  Strings events;

 private:
  pinst_test::FakeGui& _gui;
};

TEST(EngineListener, HearsEachSynchronisationAndEachArmedWait) {
  pinst_test::FakeGui gui;
  pinst_test::GuiSession session(gui);
  RecordingListener listener(gui);
  Strings answers;
  {
    Engine engine;
    session.serve(&engine);
    engine.set_listener(&listener);
    session.click_when_waiting("click_zone", "0 0 500 350");
    session.click_when_waiting("click_zone", "0 0 500 350");
    ASSERT_TRUE(session.run_script([&] {
      engine.api_gui_create_window("Installer", 500, 350);
      engine.api_gui_create_click_zone(0, 0, 500, 350);
      engine.api_gui_synchronize();
      answers.push_back(std::to_string(engine.api_gui_wait_signal()));
      // The same page waits again, with nothing synchronised between.
      answers.push_back(std::to_string(engine.api_gui_wait_signal()));
      engine.api_gui_release(2);
      engine.api_gui_synchronize();
    }));
    engine.set_listener(nullptr);
  }
  EXPECT_EQ(answers, (Strings{"2", "2"}));
  EXPECT_EQ(listener.events,
            (Strings{"synchronized: 1 shown 2 shown", "armed 1", "armed 1", "synchronized: 1 shown 2 deleted"}));
}

TEST(EngineListener, NoneSetNoneHears) {
  pinst_test::FakeGui gui;
  pinst_test::GuiSession session(gui);
  RecordingListener listener(gui);
  {
    Engine engine;
    session.serve(&engine);
    engine.set_listener(&listener);
    engine.set_listener(nullptr);
    session.click_when_waiting("window", "Installer");
    ASSERT_TRUE(session.run_script([&] {
      engine.api_gui_create_window("Installer", 500, 350);
      engine.api_gui_synchronize();
      engine.api_gui_wait_signal();
    }));
  }
  EXPECT_TRUE(listener.events.empty());
}

// A window of the stand-in in the place of the installer's: it records what
// reaches it and clicks the fake widget under a left button's release.
class PageWindow {
 public:
  PageWindow(pinst_test::FakeGui& gui, Engine& engine) : _gui(gui), _engine(engine) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &PageWindow::proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"pinst_driver_test.Page";
    RegisterClassExW(&wc);
    _hwnd = CreateWindowExW(0, wc.lpszClassName, u"Installer", WS_POPUP, 710, 365, 500, 350, nullptr, nullptr,
                            wc.hInstance, nullptr);
    SetWindowLongPtrW(_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~PageWindow() { DestroyWindow(_hwnd); }
  HWND hwnd() const { return _hwnd; }
  void show() { ShowWindow(_hwnd, SW_SHOW); }
  // The page's colour has been put into the window.
  bool painted() const { return _painted; }
  Strings heard;
  COLORREF colour = RGB(40, 90, 160);

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<PageWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
    const int x = static_cast<short>(LOWORD(lparam));
    const int y = static_cast<short>(HIWORD(lparam));
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH brush = CreateSolidBrush(self->colour);
        RECT all{0, 0, 500, 350};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        self->_painted = true;
        return 0;
      }
      case WM_LBUTTONDOWN:
        // A click gives the window the keyboard, as the installer's window takes it.
        SetFocus(hwnd);
        self->heard.push_back("down " + std::to_string(x) + " " + std::to_string(y));
        return 0;
      case WM_RBUTTONUP: self->heard.push_back("right up"); return 0;
      case WM_LBUTTONUP:
        self->heard.push_back("up " + std::to_string(x) + " " + std::to_string(y));
        self->click(x, y);
        return 0;
      case WM_MOUSEWHEEL:
        self->heard.push_back("wheel " + std::to_string(GET_WHEEL_DELTA_WPARAM(wparam)));
        return 0;
      case WM_KEYDOWN: {
        std::string text = "key " + std::to_string(wparam) + ((GetKeyState(VK_CONTROL) & 0x8000) ? " ctrl" : "");
        if (wparam == 'V') text += ", clipboard " + self->clipboard();
        self->heard.push_back(text);
        return 0;
      }
      case WM_CHAR: {
        char text[16];
        std::snprintf(text, sizeof text, wparam < 0x20 ? "char 0x%02x" : "char %c", static_cast<unsigned>(wparam));
        self->heard.push_back(text);
        return 0;
      }
      case WM_CLOSE: self->heard.push_back("close, clipboard " + self->clipboard()); return 0;
      default: return DefWindowProcW(hwnd, message, wparam, lparam);
    }
  }

  std::string clipboard() const {
    std::u16string text;
    win32test::clipboard_text(&text);
    return std::string(text.begin(), text.end());
  }

  // The button at (374, 296) when one lives, else the page's click zone.
  void click(int x, int y) {
    auto button = _gui.find("button", "rsrc://nuv.next");
    nuv::pinst::WidgetBase* widget = button ? _gui.widget_of(*button) : nullptr;
    if (!widget || x < 374 || y < 296) {
      auto zone = _gui.find("click_zone", "0 0 500 350");
      widget = zone ? _gui.widget_of(*zone) : nullptr;
    }
    if (widget) _engine.signal(*widget);
  }

  pinst_test::FakeGui& _gui;
  Engine& _engine;
  HWND _hwnd = nullptr;
  bool _painted = false;
};

// One folder per test: ctest runs the tests of this file side by side, and
// each empties its folder first.
std::filesystem::path picture_folder() {
  return std::filesystem::path(VELBRIN_BUILD_DIR) / "pinst-driver-test" /
         testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Two pages: the first waits twice, the second once; the window shows
// itself at the first synchronisation, as the installer's does.
void run_pages(Engine& engine, PageWindow& window, Strings& answers) {
  engine.api_gui_create_window("Installer", 500, 350);
  engine.api_gui_create_click_zone(0, 0, 500, 350);
  engine.api_gui_synchronize();
  answers.push_back(std::to_string(engine.api_gui_wait_signal()));
  answers.push_back(std::to_string(engine.api_gui_wait_signal()));
  engine.api_gui_create_button("rsrc://nuv.next", 374, 296);
  engine.api_gui_synchronize();
  answers.push_back(std::to_string(engine.api_gui_wait_signal()));
  engine.api_gui_release(3);
  engine.api_gui_synchronize();
  (void)window;
}

TEST(PageDriver, SendsEachBatchWhenTheScriptWaitsAnewAndSavesEachNewPage) {
  const auto list = nuv::pinst::session::parse_steps(
      "click 10 10\n"
      "wait\n"
      "key ctrl+a\n"
      "type ab\n"
      "wheel -2\n"
      "clipboard first\n"
      "key ctrl+v\n"
      "clipboard second\n"
      "close\n"
      "press right\nrelease right\n"
      "drag 30 40 60 70\n"
      "wait\n"
      "click 384 306\n",
      "pages.txt");
  ASSERT_EQ(list.error, "");
  std::filesystem::remove_all(picture_folder());
  win32test::clear_clipboard();

  pinst_test::FakeGui gui;
  pinst_test::GuiSession session(gui);
  Strings answers;
  bool asked_unpainted = false;
  std::vector<std::string> pictures;
  {
    Engine engine;
    session.serve(&engine);
    PageWindow window(gui, engine);
    nuv::pinst::session::PageDriver driver(list.steps, picture_folder().string());
    driver.set_picture_names({"first.png"});
    // The render thread's side: the page is on screen once the window has
    // painted it.
    driver.set_presented_test([&] {
      if (!window.painted()) asked_unpainted = true;
      return window.painted();
    });
    driver.attach(engine);
    session.at_pass_end([&] {
      // The installer's window shows itself at its first synchronisation;
      // here only once the driver has found the waiting page not yet
      // painted, so that it has to wait for the paint.
      if (asked_unpainted && !IsWindowVisible(window.hwnd())) window.show();
      return false;
    });
    ASSERT_TRUE(session.run_script([&] { run_pages(engine, window, answers); }));
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(driver.error(), "");
    pictures = driver.pictures();
    driver.detach();
    EXPECT_EQ(window.heard,
              (Strings{"down 10 10", "up 10 10",
                       // ctrl+a, then "ab" typed as packets, without Ctrl.
                       "key 17 ctrl", "key 65 ctrl", "char 0x01", "key 231", "char a", "key 231", "char b",
                       "wheel -240", "key 17 ctrl", "key 86 ctrl, clipboard first", "char 0x16",
                       "close, clipboard second", "right up", "down 30 40", "up 60 70",
                       "down 384 306", "up 384 306"}));
  }
  // The first page waited twice: its clicks reached both waits.
  EXPECT_EQ(answers, (Strings{"2", "2", "3"}));
  // One picture per page that a synchronisation changed: none for the
  // second wait of the first page.
  ASSERT_EQ(pictures, (Strings{(picture_folder() / "first.png").string(), (picture_folder() / "page-2.png").string()}));
  vsthost::Picture saved;
  ASSERT_TRUE(vsthost::read_png(pictures[0], saved));
  EXPECT_EQ(saved.width, 500);
  EXPECT_EQ(saved.height, 350);
  EXPECT_EQ(saved.at(250, 175) & 0xFFFFFF, 0x285AA0u);
}

// A short install is over before the render thread has drawn its first
// progress: the install waits there until its page is pictured, then goes on.
TEST(PageDriver, TheInstallWaitsAtItsFirstProgressUntilItsPageIsPictured) {
  std::filesystem::remove_all(picture_folder());
  pinst_test::FakeGui gui;
  pinst_test::GuiSession session(gui);
  std::vector<float> shown_at_picture;
  int asked = 0;
  std::vector<std::string> pictures;
  {
    Engine engine;
    session.serve(&engine);
    PageWindow window(gui, engine);
    window.show();
    nuv::pinst::session::PageDriver driver({}, picture_folder().string());
    driver.set_picture_names({"install.png"});
    driver.set_window_finder([&] { return window.hwnd(); });
    // The first progress is drawn only after a few passes.
    driver.set_drawn_test([&] { return ++asked > 3; });
    driver.set_picture_source([&](HWND, nuv::pinst::session::PageDriver::Shot& shot) {
      auto bar = gui.find("progress", "rsrc://nuv.progress");
      shown_at_picture.push_back(bar ? bar->value : -1.0f);
      shot.width = shot.height = 1;
      shot.pixels = {0};
      return true;
    });
    driver.attach(engine);
    ASSERT_TRUE(session.run_script([&] {
      engine.api_gui_create_window("Installer", 500, 350);
      engine.api_gui_create_progress("rsrc://nuv.progress", 2, 5, 45, 5, 75, 206, 350, 11);
      engine.api_gui_synchronize();
      for (float fraction : {0.25f, 0.5f, 1.0f}) engine.notify_progress(fraction);
      // The last progress reaches the bar before the script ends.
      engine.api_gui_synchronize();
    }));
    EXPECT_EQ(driver.error(), "");
    pictures = driver.pictures();
    driver.detach();
    EXPECT_EQ(gui.find("progress", "rsrc://nuv.progress")->value, 1.0f);
  }
  EXPECT_GT(asked, 3);
  EXPECT_EQ(shown_at_picture, (std::vector<float>{0.25f}));
  EXPECT_EQ(pictures, (Strings{(picture_folder() / "install.png").string()}));
}

TEST(PageDriver, StopsWithAReasonWhenNoWindowShows) {
  const auto list = nuv::pinst::session::parse_steps("click 10 10", "none.txt");
  pinst_test::FakeGui gui;
  pinst_test::GuiSession session(gui);
  Engine engine;
  session.serve(&engine);
  nuv::pinst::session::PageDriver driver(list.steps, "");
  driver.attach(engine);
  session.at_pass_end([&] {
    if (driver.error().empty()) {
      // The driver acts after this hook: another pass to see it.
      nuv::task::RunLoopGui::use_instance().signal();
      return false;
    }
    // Ends the script's wait, as a user closing the program would.
    auto zone = gui.find("click_zone", "0 0 5 5");
    if (zone && gui.widget_of(*zone)) engine.signal(*gui.widget_of(*zone));
    return true;
  });
  pinst_test::LogCapture log;
  ASSERT_TRUE(session.run_script([&] {
    engine.api_gui_create_window("Nowhere", 5, 5);
    engine.api_gui_create_click_zone(0, 0, 5, 5);
    engine.api_gui_synchronize();
    engine.api_gui_wait_signal();
  }));
  driver.detach();
  EXPECT_EQ(driver.error(), "the script waits for a click but no window is shown");
  EXPECT_TRUE(log.has("Page driver stopped: the script waits for a click but no window is shown"));
  EXPECT_FALSE(driver.finished());
}

}  // namespace
