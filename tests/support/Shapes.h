#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra::test
{

/** True when the two paths cover the same area: their bounds agree within 0.01, and filled at eight
    times their size they give the same pixels, give or take a little antialiasing. Tells corner sizes
    and line thicknesses apart down to a tenth of a unit.
*/
bool sameShape (const juce::Path& drawn, const juce::Path& expected);

/** The outline of a rounded rectangle with this corner size, as the framework fills it. */
juce::Path roundedRectangle (juce::Rectangle<float> area, float corner);

/** The ellipse that fills this area. */
juce::Path ellipse (juce::Rectangle<float> area);

/** What stroking the path with this thickness (mitered joints, butt ends) covers. */
juce::Path stroked (const juce::Path& path, float thickness);

/** Where a path lies seen along the ray from `centre` at `angle` (radians, clockwise from 12
    o'clock): the nearest and farthest reach of its vertices along the ray, and the farthest reach
    to either side of it. A line segment drawn with a thickness along that ray reads as its two
    radii and half its thickness.
*/
struct AlongRay
{
    float from, to, halfWidth;
};

AlongRay alongRay (const juce::Path& path, juce::Point<float> centre, float angle);

/** Where the path starts: the point of its first element. A stroke's outline starts beside the
    start of the line that was stroked.
*/
juce::Point<float> firstPoint (const juce::Path& path);

/** The smallest and largest distance of the path's vertices from a centre. */
juce::Range<float> radialExtent (const juce::Path& path, juce::Point<float> centre);

} // namespace ovra::test
