/*
 * Checks how the window's scale and bounds follow from the free screen area, the height of the
 * list and a requested scale. The applied helper chains clamping, fitting to the area, sizing and
 * keeping the window inside, and a table of cases fixes the bounds that chain gives for several
 * screens and starting points. Two further tests pin the fitted scale and the drawing scale,
 * including an empty area and a height of 0.
 */
#include "app/Fit.h"
#include "tests/support/Cases.h"

#include <gtest/gtest.h>

using namespace ovra::fit;

namespace
{
    /** The window's bounds after it applies a requested scale, from where it stood, as its applySize
        puts these steps together.
    */
    juce::Rectangle<int> applied (juce::Rectangle<int> free, int height, float requested, juce::Point<int> from)
    {
        // Clamped first, then fitted: a requested 5 becomes 2, and on the laptop area 2 is lowered
        // to 1424 / 920.
        const auto effective = largestFittingScale (free, height, clampScale (requested));
        // At scale 1 with height 368 the window is 920 by 368; at 1.3 it is 1196 by 478, since 368
        // × 1.3 = 478.4.
        const auto size = windowSize (effective, height, {});
        // Only the position changes: a window from x -100 on the laptop moves to x 0, one from y
        // 30 moves to y 57.
        return keepInside ({ from.x, from.y, size.x, size.y }, free);
    }

    struct WindowCase
    {
        const char* what;
        juce::Rectangle<int> free;
        int height;
        float requested;
        juce::Point<int> from;
        juce::Rectangle<int> expected;
    };

    void PrintTo (const WindowCase& c, std::ostream* os)   { *os << c.what; }

    // none is an empty rectangle, the case with no display: the scale stays as requested and the
    // window is not moved.
    const juce::Rectangle<int> laptop (0, 25, 1440, 875), small (0, 25, 1280, 775), wide (0, 25, 1920, 1055),
                               large (0, 0, 2560, 1440), none;

    // For "laptop, scale 2": the fitted scale 1424 / 920 gives a width of 1424 and a height of 368
    // × 1.548 ≈ 570.
    const WindowCase windows[] {
        { "scale 1, one row, a large screen",               large,  368,  1.0f, { 100, 100 }, { 100, 100, 920, 368 } },
        { "a stored 1.3",                                   large,  368,  1.3f, { 100, 100 }, { 100, 100, 1196, 478 } },
        { "0.3 is raised to 0.5",                           large,  368,  0.3f, { 100, 100 }, { 100, 100, 460, 184 } },
        { "5 is lowered to 2 and then fitted",              laptop, 368,  5.0f, { 0, 57 },    { 0, 57, 1424, 570 } },
        { "laptop, scale 1",                                laptop, 368,  1.0f, { 100, 100 }, { 100, 100, 920, 368 } },
        { "laptop, scale 1.5",                              laptop, 368,  1.5f, { 0, 100 },   { 0, 100, 1380, 552 } },
        { "laptop, scale 2 fits at 1424 / 920",             laptop, 368,  2.0f, { 0, 100 },   { 0, 100, 1424, 570 } },
        { "laptop, every product: fitted to the height",    laptop, 1388, 1.0f, { 100, 0 },   { 100, 57, 538, 811 } },
        { "laptop, every product, low on the screen",       laptop, 1388, 1.0f, { 100, 500 }, { 100, 89, 538, 811 } },
        { "a tiny screen: 0.5, then cut to the area",       { 0, 25, 800, 400 }, 1388, 1.0f, { 0, 0 }, { 0, 57, 460, 368 } },
        { "no display: unfitted and not moved",             none,   368,  1.3f, { -50, -50 }, { -50, -50, 1196, 478 } },
        { "dragged past the left edge moves back",          laptop, 368,  1.0f, { -100, 300 }, { 0, 300, 920, 368 } },
        { "dragged into the top band moves down",           laptop, 368,  1.0f, { 200, 30 },  { 200, 57, 920, 368 } },
        { "a dragged scale keeps its proportions as the list grows",
                                                            large,  402,  scaleToShow (700, 300, 368), { 100, 100 }, { 100, 100, 700, 306 } },
    };

    class WindowFit : public ::testing::TestWithParam<WindowCase> {};
}

TEST_P (WindowFit, SizesAndPlacesTheWindow)
{
    const auto& c = GetParam();
    EXPECT_EQ (applied (c.free, c.height, c.requested, c.from), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Cases, WindowFit, ::testing::ValuesIn (windows), ovra::test::ByIndex());

// The fitted scale is capped by the free area; with an empty area or a height of 0 the requested
// 1.3 comes back unchanged.
TEST (WindowFit, TheEffectiveScaleForAllProductsOnALaptopIs811Over1388)
{
    EXPECT_FLOAT_EQ (largestFittingScale (laptop, 1388, 1.0f), 811.0f / 1388.0f);
    EXPECT_FLOAT_EQ (largestFittingScale (laptop, 368, 2.0f), 1424.0f / 920.0f);
    EXPECT_FLOAT_EQ (largestFittingScale ({ 0, 25, 800, 400 }, 1388, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ (largestFittingScale (none, 368, 1.3f), 1.3f);
    EXPECT_FLOAT_EQ (largestFittingScale (laptop, 0, 1.3f), 1.3f);
}

TEST (Scaler, DrawsTheMainComponentWholeAndCentred)
{
    // The window fitted for every product on a laptop: the height decides, with 0.22 to spare on each side.
    const auto s = scaleToShow (538, 811, 1388);
    // 538 / 920 ≈ 0.5848 and 811 / 1388 ≈ 0.5843; the smaller, the height's, is taken.
    EXPECT_FLOAT_EQ (s, 811.0f / 1388.0f);
    // 920 × 0.5843 ≈ 537.56, which leaves (538 − 537.56) / 2 ≈ 0.22 on each side.
    EXPECT_NEAR ((538.0f - 920.0f * s) / 2.0f, 0.22f, 0.005f);

    // 700 / 920 ≈ 0.761 is below 300 / 368 ≈ 0.815, so here the width decides.
    EXPECT_FLOAT_EQ (scaleToShow (700, 300, 368), 700.0f / 920.0f);
    EXPECT_FLOAT_EQ (scaleToShow (1840, 736, 368), 2.0f);
    // With a height of 1, 100 / 1 is far above 920 / 920, so the width gives 1.
    EXPECT_FLOAT_EQ (scaleToShow (920, 100, 0), 1.0f) << "a height of 0 counts as 1";
}
