#include <gtest/gtest.h>

#include "ui/DisplayManager.h"

namespace {

struct HeightCase {
    const char* name;
    int width;
    int height;
    int expected;
};

class UiRootHeightTest : public ::testing::TestWithParam<HeightCase> {};

// A screen without a size yet (a window being made, a minimised one) keeps the default height.
TEST_P(UiRootHeightTest, GivesAHeightForEveryScreenSize) {
    const HeightCase& c = GetParam();
    EXPECT_EQ(game::UiScreenManager::UiRootHeightFor(c.width, c.height), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UiRootHeightTest,
    ::testing::Values(HeightCase{"Wide", 2400, 1080, 1080}, HeightCase{"Tablet", 1600, 1200, 1440},
                      HeightCase{"NoWidth", 0, 1080, 1080}, HeightCase{"NoHeight", 1920, 0, 1080},
                      HeightCase{"NoSize", 0, 0, 1080}, HeightCase{"Negative", -5, 100, 1080}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
