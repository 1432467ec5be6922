// Device creation, the capability dump, loss, reset and resize, through the
// engine's log lines (compared as texts) and the device's recorder.
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine_fixture.h"

namespace directx_test {
namespace {

// The messages of one source file ("directx/DirectXEngine", ...).
std::vector<std::string> messages_of(const std::vector<nuv_test::LoggedEntry>& entries, const std::string& source) {
  // Keeps only the message text of entries whose source starts with the given name followed by ",
  // ", so "directx/DirectXEngine" does not also match a longer source name that merely begins with
  // it; log order is kept.
  std::vector<std::string> texts;
  for (const auto& e : entries)
    if (e.source.rfind(source + ", ", 0) == 0) texts.push_back(e.message);
  return texts;
}

// Compares with a golden text beside the test (VELBRIN_UPDATE_GOLDEN=1
// rewrites it).
::testing::AssertionResult matches_golden_text(const std::vector<std::string>& lines, const std::string& name) {
  // Each line gets its own trailing newline, so an empty list gives an empty text and the two
  // lines "a", "b" give "a\nb\n".
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  const std::string path = std::string(GOLDEN_DIR) + "/" + name;
  const char* update = std::getenv("VELBRIN_UPDATE_GOLDEN");
  // When the variable is exactly "1", the golden file is overwritten with the current text and the
  // check passes without comparing; any other value falls through to the comparison.
  if (update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << text;
    return ::testing::AssertionSuccess();
  }
  // Binary streams keep newlines byte for byte; a missing golden file reads as empty, so it
  // matches only an empty text.
  std::ifstream in(path, std::ios::binary);
  std::stringstream golden;
  golden << in.rdbuf();
  if (golden.str() == text) return ::testing::AssertionSuccess();
  // On a mismatch the produced text is written to OUT_DIR as <name>.actual, so it can be compared
  // with the golden file by hand.
  const std::string actual = std::string(OUT_DIR) + "/" + name + ".actual";
  std::ofstream(actual, std::ios::binary) << text;
  return ::testing::AssertionFailure() << name << " differs (actual written to " << actual << ")";
}

TEST_F(EngineTest, CreationFallsBackThroughTheFlagSets) {
  // One injected failure makes the first CreateDevice attempt fail, so the engine must log a
  // second flag set and then succeed with it.
  t::inject_result(t::Call::kCreateDevice, D3DERR_NOTAVAILABLE, 1);
  nuv_test::LogCapture log;
  open(32, 32);
  const auto entries = log.take();
  std::vector<std::string> ctor;
  for (const auto& m : messages_of(entries, "directx/DirectXEngine"))
    if (m.rfind("ctor:", 0) == 0) ctor.push_back(m);
  EXPECT_EQ(ctor, (std::vector<std::string>{"ctor: Trying to initialise the device with flags 0x50...",
                                            "ctor: Trying to initialise the device with flags 0x80...",
                                            "ctor: Device successfully created."}));
  // Every "ctor:" line from any source is checked for level 4, not only the engine's three.
  for (const auto& e : entries)
    if (e.message.rfind("ctor:", 0) == 0) {
      EXPECT_EQ(e.level, 4);
    }
  // Created with the window's client size.
  D3DSURFACE_DESC desc{};
  // A width of 32 matches the window opened above, which shows that the device took the client
  // size.
  engine->get_back_buffer()->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 32u);
}

TEST_F(EngineTest, CreationFailureThrowsAfterItsLine) {
  // Three injected failures leave no attempt that succeeds, so the constructor must throw.
  t::inject_result(t::Call::kCreateDevice, D3DERR_NOTAVAILABLE, 3);
  HWND window = d3d9_test::make_window(16, 16);
  nuv_test::LogCapture log;
  try {
    DirectXEngine e(window);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "nuv::ulix::DirectXEngine::ctor: CreateDevice() failed");
  }
  const auto entries = log.take();
  ASSERT_FALSE(entries.empty());
  // The last entry is the failure summary at level 2, carrying the result of the failed attempts
  // in hex; the engine logs four lines in all.
  EXPECT_EQ(entries.back().level, 2);
  EXPECT_EQ(entries.back().message, "ctor: All CreateDevice() attempts failed, returning 0x8876086A.");
  EXPECT_EQ(messages_of(entries, "directx/DirectXEngine").size(), 4u);
  // No device may outlive the failed construction.
  EXPECT_EQ(t::live_devices(), 0u);
  DestroyWindow(window);
}

TEST_F(EngineTest, CapabilitiesAreDumpedOncePerAdapter) {
  t::AdapterIdentity identity;
  identity.vendor_id = 0x10DE;
  identity.revision = 0xA1;
  t::set_adapter_identity(identity);
  nuv_test::LogCapture log;
  open(16, 16);
  const auto first = log.take();
  // Every caps line of the first engine must be at level 4, and the whole text is compared with
  // caps_dump.txt, so any change in the dump's wording or order fails here.
  for (const auto& e : first)
    if (e.source.rfind("directx/Direct3dCaps, ", 0) == 0) {
      EXPECT_EQ(e.level, 4);
    }
  EXPECT_TRUE(matches_golden_text(messages_of(first, "directx/Direct3dCaps"), "caps_dump.txt"));
  // A second engine on the same adapter: only the two success lines.
  HWND window = d3d9_test::make_window(16, 16);
  {
    DirectXEngine second(window);
    // The full dump is not repeated for an adapter already seen; only the two success lines
    // remain.
    EXPECT_EQ(messages_of(log.take(), "directx/Direct3dCaps"),
              (std::vector<std::string>{"init(): succeeded.", "init(): succeeded."}));
  }
  DestroyWindow(window);
}

TEST_F(EngineTest, LossAndResetLines) {
  open(16, 16);
  struct Step {
    std::vector<std::string> lines;
    bool lost_after;
  };
  // The present that loses the device tries one reset at once; the device
  // answers "lost" twice, then "not reset" until Reset succeeds.
  t::lose_device_at_present(1, 2);
  nuv_test::LogCapture log;
  // Each step is one frame: the lines it must log and whether the engine is still lost afterwards.
  // The last step checks that a recovered engine logs nothing.
  const Step steps[] = {
      {{"DirectXEngine: device lost", "DirectXEngine: reset", "DirectXEngine:   D3DERR_DEVICELOST"}, true},
      {{"DirectXEngine: reset", "DirectXEngine:   D3DERR_DEVICELOST"}, true},
      {{"DirectXEngine: reset", "DirectXEngine:   D3DERR_DEVICENOTRESET", "DirectXEngine:     OK"}, false},
      {{}, false},
  };
  for (const Step& step : steps) {
    // begin() may refuse while the device is lost. end() is called only after a successful begin,
    // but present() runs on every step, so the reset logic is driven each time.
    const bool drew = engine->begin();
    if (drew) engine->end();
    engine->present();
    const auto entries = log.take();
    // All loss and reset lines are logged at level 5.
    for (const auto& e : entries) EXPECT_EQ(e.level, 5);
    EXPECT_EQ(messages_of(entries, "directx/DirectXEngine"), step.lines);
    EXPECT_EQ(engine->is_lost(), step.lost_after);
  }
  // After the final reset the engine holds a back buffer again.
  EXPECT_NE(engine->get_back_buffer(), nullptr);
}

TEST_F(EngineTest, FailedResetLogsItsResultAndStaysLost) {
  open(16, 16);
  t::lose_device_at_present(1, 0);
  // The first Reset is made to fail. Its result is logged in hex without "0x", and the engine
  // stays lost.
  t::inject_result(t::Call::kReset, D3DERR_INVALIDCALL, 1);
  nuv_test::LogCapture log;
  engine->present();
  EXPECT_EQ(messages_of(log.take(), "directx/DirectXEngine"),
            (std::vector<std::string>{"DirectXEngine: device lost", "DirectXEngine: reset",
                                      "DirectXEngine:   D3DERR_DEVICENOTRESET",
                                      "DirectXEngine:     Reset returned 8876086C"}));
  EXPECT_TRUE(engine->is_lost());
  // While the device is lost, begin() refuses to start a frame.
  EXPECT_FALSE(engine->begin());
  // This present retries the reset, which now succeeds because only one failure was injected.
  engine->present();
  EXPECT_FALSE(engine->is_lost());
}

TEST_F(EngineTest, ResizeResetsOnlyOnANewSize) {
  open(32, 16);
  auto back_size = [&] {
    D3DSURFACE_DESC desc{};
    engine->get_back_buffer()->GetDesc(&desc);
    return std::make_pair(desc.Width, desc.Height);
  };
  nuv_test::LogCapture log;
  t::start_recording();
  // The same size, a zero width and negative sizes must all be ignored: no log line and no Reset
  // call in the recording.
  engine->resize(32, 16);
  engine->resize(0, 10);
  engine->resize(-4, -4);
  t::stop_recording();
  EXPECT_TRUE(log.messages().empty());
  for (const auto& call : t::recorded_calls()) EXPECT_NE(call.method, "Reset");
  // A new size takes the same path as a lost device. It logs the loss and reset lines and rebuilds
  // the back buffer at 48 x 24.
  engine->resize(48, 24);
  EXPECT_EQ(messages_of(log.take(), "directx/DirectXEngine"),
            (std::vector<std::string>{"DirectXEngine: device lost", "DirectXEngine: reset",
                                      "DirectXEngine:   D3DERR_DEVICENOTRESET", "DirectXEngine:     OK"}));
  EXPECT_EQ(back_size(), std::make_pair(48u, 24u));
  // While lost only the size is stored; the next reset uses it.
  t::lose_devices(1);
  engine->present();
  EXPECT_TRUE(engine->is_lost());
  log.take();
  // While the device is lost, the resize only stores 20 x 10 and logs nothing; the reset in the
  // following present applies it.
  engine->resize(20, 10);
  EXPECT_TRUE(log.messages().empty());
  engine->present();
  EXPECT_FALSE(engine->is_lost());
  EXPECT_EQ(back_size(), std::make_pair(20u, 10u));
}

TEST_F(EngineTest, FlashFillsMagentaOverTheScissor) {
  open(16, 16);
  frame([&] {
    // The clip covers only 4 x 4 at the origin, and the flash at (8,8) lies outside it. (9,9) must
    // still come out magenta, so flash_rect is expected to draw past the scissor.
    gc->clip(Rect(0, 0, 4, 4));
    gc->set_fill_color(Color(1.f, 0.f, 0.f, 1.f));
    gc->fill_rect(Rect(0, 0, 2, 2));  // applies the state: origin 0, back buffer
    engine->flash_rect(Rect(8, 8, 4, 4));
  });
  const Pixels p = read_back_buffer();
  EXPECT_EQ(p.at(9, 9), 0xFFFF00FFu);
  // (0,0) carries the fill inside the clip, while (5,5) lies outside both the fill and the flash
  // and keeps 0xFFFFFFFF.
  EXPECT_EQ(p.at(0, 0), 0xFF0000FFu);
  EXPECT_EQ(p.at(5, 5), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace directx_test

namespace directx_test {
namespace {

// The defaults a new engine sends, in order, and again after a reset.
TEST_F(EngineTest, DefaultsAfterCreationAndReset) {
  // sent() is compared element by element, so reordering the engine's state setup fails this test
  // even when the values are the same.
  const std::vector<std::string> defaults = {
      "SetRenderState(28, 0) = 0x0",    // FOGENABLE
      "SetRenderState(26, 0) = 0x0",    // DITHERENABLE
      "SetRenderState(15, 0) = 0x0",    // ALPHATESTENABLE
      "SetRenderState(52, 0) = 0x0",    // STENCILENABLE
      "SetRenderState(7, 0) = 0x0",     // ZENABLE
      "SetRenderState(27, 1) = 0x0",    // ALPHABLENDENABLE
      "SetRenderState(174, 1) = 0x0",   // SCISSORTESTENABLE
      "SetRenderState(176, 0) = 0x0",   // ANTIALIASEDLINEENABLE
      "SetRenderState(22, 1) = 0x0",    // CULLMODE NONE
      "SetRenderState(171, 1) = 0x0",   // BLENDOP ADD
      "SetRenderState(19, 2) = 0x0",    // SRCBLEND ONE
      "SetRenderState(20, 6) = 0x0",    // DESTBLEND INVSRCALPHA
      "SetTextureStageState(0, 1, 4) = 0x0",
      "SetTextureStageState(0, 2, 2) = 0x0",
      "SetTextureStageState(0, 3, 0) = 0x0",
      "SetTextureStageState(0, 4, 4) = 0x0",
      "SetTextureStageState(0, 5, 2) = 0x0",
      "SetTextureStageState(0, 6, 0) = 0x0",
      "SetSamplerState(0, 6, 1) = 0x0",  // MINFILTER POINT
      "SetSamplerState(0, 5, 1) = 0x0",  // MAGFILTER POINT
      "SetSamplerState(0, 1, 3) = 0x0",  // ADDRESSU CLAMP
      "SetSamplerState(0, 2, 3) = 0x0",  // ADDRESSV CLAMP
  };
  // Keeps every recorded call whose name starts with "Set", except SetTransform and
  // SetRenderTarget, as text in the order sent.
  auto sent = [] {
    std::vector<std::string> texts;
    for (const auto& call : t::recorded_calls())
      if (call.method.rfind("Set", 0) == 0 && call.method != "SetTransform" && call.method != "SetRenderTarget")
        texts.push_back(call.text());
    return texts;
  };
  // Looks only at the first Clear call, which must clear the target alone to 0xFFFFFFFF; with no
  // Clear recorded the answer is false.
  auto cleared_white = [] {
    for (const auto& call : t::recorded_calls())
      if (call.method == "Clear") return call.args.size() >= 4 && call.args[2] == D3DCLEAR_TARGET && call.args[3] == 0xFFFFFFFFu;
    return false;
  };
  t::start_recording();
  open(16, 16);
  t::stop_recording();
  EXPECT_EQ(sent(), defaults);
  EXPECT_TRUE(cleared_white());
  // The recording is emptied so that the reset's calls are compared on their own.
  t::clear_recorded_calls();
  t::lose_device_at_present(1, 0);
  t::start_recording();
  // The present that loses the device resets it at once, and that reset must send the same
  // defaults and clear to white again.
  engine->present();
  t::stop_recording();
  EXPECT_FALSE(engine->is_lost());
  EXPECT_EQ(sent(), defaults);
  EXPECT_TRUE(cleared_white());
}

}  // namespace
}  // namespace directx_test
