/*
 * Keeps a current State and a stack of saved ones. The State holds the transform from user to
 * device coordinates, the clip, the fill, the opacity and the font. Each drawing call becomes a
 * Drawn record in device coordinates, built by filled from the current fill and opacity. A new
 * transform is put before the existing one, so it acts on user coordinates first. Clips are kept
 * as device bounding rectangles, not exact regions. texts regroups the recorded glyphs into runs
 * on shared baselines.
 */
#include "tests/support/RecordingContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ovra::test
{

RecordingContext::RecordingContext (juce::Rectangle<int> area)
{
    state.clip = area.toFloat();
}

void RecordingContext::setOrigin (juce::Point<int> origin)
{
    // With a scale of 2 in place, setOrigin (10, 5) maps the user point (0, 0) first to (10, 5)
    // and then to (20, 10) on the device.
    state.transform = juce::AffineTransform::translation ((float) origin.x, (float) origin.y).followedBy (state.transform);
}

void RecordingContext::addTransform (const juce::AffineTransform& t)
{
    state.transform = t.followedBy (state.transform);
}

float RecordingContext::getPhysicalPixelScaleFactor()
{
    // A uniform scale of 2 has determinant 4 and gives 2; a scale of 2 by 8 has determinant 16 and
    // gives 4.
    return std::sqrt (std::abs (state.transform.getDeterminant()));
}

bool RecordingContext::clipToRectangle (const juce::Rectangle<int>& r)
{
    // The rectangle enters device coordinates as its bounding box, so under a rotation the clip is
    // larger than the true area. The result is false when nothing is left.
    state.clip = state.clip.getIntersection (r.toFloat().transformedBy (state.transform));
    return ! state.clip.isEmpty();
}

bool RecordingContext::clipToRectangleList (const juce::RectangleList<int>& list)
{
    // The list's bounding rectangle is used, so gaps between its rectangles stay inside the clip.
    return clipToRectangle (list.getBounds());
}

void RecordingContext::clipToPath (const juce::Path& path, const juce::AffineTransform& t)
{
    state.clip = state.clip.getIntersection (path.getBoundsTransformed (t.followedBy (state.transform)));
}

bool RecordingContext::clipRegionIntersects (const juce::Rectangle<int>& r)
{
    return state.clip.intersects (r.toFloat().transformedBy (state.transform));
}

juce::Rectangle<int> RecordingContext::getClipBounds() const
{
    return state.clip.transformedBy (state.transform.inverted()).getSmallestIntegerContainer();
}

void RecordingContext::restoreState()
{
    if (stack.empty())
    {
        ADD_FAILURE() << "restoreState without saveState";
        return;
    }

    state = stack.back();
    stack.pop_back();
}

Drawn RecordingContext::filled (Drawn::Kind kind, juce::Rectangle<float> deviceBounds) const
{
    Drawn d;
    d.kind = kind;
    d.bounds = deviceBounds;

    if (state.fill.isColour())
    {
        // A colour fill records its colour with the opacity multiplied in. A gradient records its
        // end points moved by the fill's own transform and then the context's, with its colours
        // unchanged. Any other fill leaves colour at its default and gradient empty.
        d.colour = state.fill.colour.withMultipliedAlpha (state.opacity);
    }
    else if (state.fill.isGradient())
    {
        auto gradient = *state.fill.gradient;
        const auto t = state.fill.transform.followedBy (state.transform);
        gradient.point1 = gradient.point1.transformedBy (t);
        gradient.point2 = gradient.point2.transformedBy (t);
        d.gradient = gradient;
    }

    return d;
}

void RecordingContext::fillRect (const juce::Rectangle<int>& r, bool)
{
    fillRect (r.toFloat());
}

void RecordingContext::fillRect (const juce::Rectangle<float>& r)
{
    drawn.push_back (filled (Drawn::Kind::rect, r.transformedBy (state.transform)));
}

void RecordingContext::fillRectList (const juce::RectangleList<float>& list)
{
    for (const auto& r : list)
        fillRect (r);
}

void RecordingContext::fillPath (const juce::Path& path, const juce::AffineTransform& t)
{
    auto device = path;
    device.applyTransform (t.followedBy (state.transform));

    auto d = filled (Drawn::Kind::path, device.getBounds());
    d.path = device;
    drawn.push_back (d);
}

void RecordingContext::drawImage (const juce::Image& image, const juce::AffineTransform& t)
{
    drawn.push_back (filled (Drawn::Kind::image, image.getBounds().toFloat().transformedBy (t.followedBy (state.transform))));
}

void RecordingContext::drawLine (const juce::Line<float>& line)
{
    const auto start = line.getStart().transformedBy (state.transform);
    const auto end = line.getEnd().transformedBy (state.transform);
    // The bounds span the two end points, so a horizontal line records a rectangle of zero height.
    drawn.push_back (filled (Drawn::Kind::line, juce::Rectangle<float> (start, end)));
}

void RecordingContext::drawGlyph (int glyphNumber, const juce::AffineTransform& t)
{
    const auto origin = juce::Point<float>().transformedBy (t.followedBy (state.transform));
    const auto height = state.font.getHeight() * getPhysicalPixelScaleFactor();

    // The box is estimated, not measured: it rises one font height above the baseline and is half
    // as wide, in device units. A 14-unit font under a scale of 2 at origin (30, 40) gives {30,
    // 12, 14, 28}.
    auto d = filled (Drawn::Kind::glyph, { origin.x, origin.y - height, height * 0.5f, height });
    d.character = (juce::juce_wchar) glyphNumber;
    d.font = state.font;
    d.origin = origin;
    d.scale = getPhysicalPixelScaleFactor();
    drawn.push_back (d);
}

//==============================================================================
std::vector<TextRun> RecordingContext::texts() const
{
    std::vector<TextRun> runs;
    const Drawn* previous = nullptr;
    float expectedNextX = 0.0f;

    for (const auto& d : drawn)
    {
        if (d.kind != Drawn::Kind::glyph)
        {
            previous = nullptr;
            continue;
        }

        // Blanks are not drawn: count those that fit in the gap. A gap of more than a few blanks is
        // where one text ends and another, drawn separately on the same line, begins.
        const auto blank = d.font.getStringWidthFloat (" ") * d.scale;
        // Take a space 4 units wide and a previous glyph whose advance ends at x 50. A glyph
        // starting at 58 gives (58 - 50) / 4 = 2 blanks; one starting at 70 gives 5, more than 3,
        // and begins a new run. With no previous glyph, or a space of no width, the count is 0.
        const auto blanks = previous != nullptr && blank > 0.0f ? juce::roundToInt ((d.origin.x - expectedNextX) / blank) : 0;

        // A run also breaks on another baseline, font or colour, when a glyph starts at or left of
        // the previous one, or when any non-glyph drawing came between.
        const auto sameRun = previous != nullptr
                          && std::abs (previous->origin.y - d.origin.y) < 0.01f
                          && previous->font == d.font
                          && previous->colour == d.colour
                          && d.origin.x > previous->origin.x
                          && blanks <= 3;

        if (! sameRun)
            runs.push_back ({ {}, d.origin, d.font, d.colour });
        else
            runs.back().text << juce::String::repeatedString (" ", blanks);

        runs.back().text << juce::String::charToString (d.character);
        expectedNextX = d.origin.x + d.font.getStringWidthFloat (juce::String::charToString (d.character))
                                       * d.scale;
        previous = &d;
    }

    return runs;
}

std::optional<TextRun> RecordingContext::findText (const juce::String& text) const
{
    // The runs are rebuilt on every call, and the first exact match in drawing order wins.
    for (const auto& run : texts())
        if (run.text == text)
            return run;

    return std::nullopt;
}

std::vector<Drawn> RecordingContext::ofKind (Drawn::Kind kind) const
{
    std::vector<Drawn> result;

    for (const auto& d : drawn)
        if (d.kind == kind)
            result.push_back (d);

    return result;
}

} // namespace ovra::test
