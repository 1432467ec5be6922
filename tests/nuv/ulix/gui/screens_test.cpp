/*
 * Checks that the screen singleton keeps the screen list and main area it read on first use, even
 * after the desktop is resized.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "nuv/ulix/Screens.h"
#include "win32_testing_desktop.h"

namespace ulix = nuv::ulix;
namespace wexa = nuv::wexa;

TEST(Screens, KeepsWhatItReadAtItsCreation) {
  win32test::set_screen_size(1280, 800);
  const ulix::Screens& screens = ulix::Screens::use_instance();
  // Measured while the desktop is still 1280 by 800, so it must match the main area the singleton
  // stored then.
  const wexa::Rect main_area(0, 0, float(GetSystemMetrics(SM_CXFULLSCREEN)), float(GetSystemMetrics(SM_CYFULLSCREEN)));
  win32test::set_screen_size(1920, 1080);
  ASSERT_EQ(screens.get_screen_list().size(), 1u);
  EXPECT_EQ(screens.get_screen_list().front(), wexa::Rect(0, 0, 1280, 800));
  EXPECT_EQ(screens.get_main_area(), main_area);
  EXPECT_LT(main_area.h, 800);
  EXPECT_EQ(&ulix::Screens::use_instance(), &screens);
}
