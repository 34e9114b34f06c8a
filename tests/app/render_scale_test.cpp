// The render scale as the player gives it (`play --render-scale`) and as the store keeps it.
#include "apps/touchdown/render_scale.h"

#include <gtest/gtest.h>

#include "engine/storage/settings_store.h"

namespace {

using touchdown::parse_render_scale;

// Pins down which render scales are accepted, first as typed text and then as a stored setting. A
// table of texts goes through the parser, which must either return a scale and leave the reason
// empty, or return nothing and give a reason. The store tests write a value and read it back, and
// there a bad value yields 1.0 plus a reason instead of no result.
struct ScaleCase {
    const char* text;
    bool valid;
    // Compared only when the text parses, so rejected rows just carry 0.
    float scale;
};

class RenderScaleText : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(RenderScaleText, IsAShareFromAQuarterToWhole) {
    const ScaleCase& c = GetParam();
    std::string why;
    const auto scale = parse_render_scale(c.text, why);
    // Stops here on a mismatch, so a wrongly accepted text is never compared with its row's filler
    // 0.
    ASSERT_EQ(scale.has_value(), c.valid) << c.text;
    if (scale) {
        EXPECT_FLOAT_EQ(*scale, c.scale);
        EXPECT_TRUE(why.empty());
    } else {
        EXPECT_FALSE(why.empty());
    }
}

// Both ends are inclusive: 0.25 and 25% pass while 24% fails, and 1 passes while 1.01 fails. A
// bare "2" is a share, not 2%.
INSTANTIATE_TEST_SUITE_P(Texts, RenderScaleText,
                         ::testing::Values(ScaleCase{"1", true, 1.0f}, ScaleCase{"0.5", true, 0.5f},
                                           ScaleCase{"0.25", true, 0.25f}, ScaleCase{"50%", true, 0.5f},
                                           ScaleCase{"100%", true, 1.0f}, ScaleCase{"25%", true, 0.25f},
                                           ScaleCase{"0.2", false, 0}, ScaleCase{"24%", false, 0},
                                           ScaleCase{"1.01", false, 0}, ScaleCase{"2", false, 0},
                                           ScaleCase{"-0.5", false, 0}, ScaleCase{"0", false, 0},
                                           ScaleCase{"", false, 0}, ScaleCase{"%", false, 0},
                                           ScaleCase{"half", false, 0}, ScaleCase{"0.5x", false, 0},
                                           ScaleCase{"50%%", false, 0}, ScaleCase{"nan", false, 0},
                                           ScaleCase{"inf", false, 0}, ScaleCase{" 0.5", false, 0}));

TEST(RenderScaleStore, KeepsAPercentageAndReadsItBack) {
    td::SettingsStore store;
    std::string why;
    EXPECT_EQ(touchdown::stored_render_scale(store, why), 1.0f);  // never set: full size
    EXPECT_TRUE(why.empty());
    touchdown::store_render_scale(store, 0.5f);
    // Kept as a whole percentage: 0.5 is stored as 50 and reads back as 0.5.
    EXPECT_EQ(store.get_int(touchdown::kRenderScaleKey), 50);
    EXPECT_FLOAT_EQ(touchdown::stored_render_scale(store, why), 0.5f);
    EXPECT_TRUE(why.empty());
}

TEST(RenderScaleStore, ABadStoredValueDrawsAtFullSizeAndSaysSo) {
    // 24 and 101 sit just outside the accepted 25 to 100.
    for (int bad : {0, 10, 24, 101, -50}) {
        td::SettingsStore store;
        store.set_int(touchdown::kRenderScaleKey, bad);
        std::string why;
        EXPECT_EQ(touchdown::stored_render_scale(store, why), 1.0f) << bad;
        EXPECT_NE(why.find("render_scale"), std::string::npos) << bad;
    }
    td::SettingsStore store;
    // As an integer 50 would be valid, so here it is the string type that gets refused.
    store.set_string(touchdown::kRenderScaleKey, "50");
    std::string why;
    EXPECT_EQ(touchdown::stored_render_scale(store, why), 1.0f);
    EXPECT_FALSE(why.empty());
}

}  // namespace
