/*
 * Helpers for tests that check drawn paths. sameShape compares two outlines first by their bounds
 * and then by filling both at a larger scale and comparing pixels. The builders make expected
 * shapes. alongRay, firstPoint and radialExtent measure a path through its vertices, as
 * forEachVertex visits them. Because curve control points are skipped, these measures see where a
 * curve ends but not how far it bulges between its end points.
 */
#include "tests/support/Shapes.h"

#include <cmath>

namespace ovra::test
{

namespace
{
    /** Visits the end point of every element of the path; control points of curves are left out,
        since they lie off the outline.
    */
    template <typename Visit>
    void forEachVertex (const juce::Path& path, Visit&& visit)
    {
        juce::Path::Iterator it (path);

        while (it.next())
        {
            using Type = juce::Path::Iterator::PathElementType;

            switch (it.elementType)
            {
                case Type::startNewSubPath:
                case Type::lineTo:          visit (juce::Point<float> (it.x1, it.y1)); break;
                case Type::quadraticTo:     visit (juce::Point<float> (it.x2, it.y2)); break;
                case Type::cubicTo:         visit (juce::Point<float> (it.x3, it.y3)); break;
                case Type::closePath:       break;
            }
        }
    }
}

bool sameShape (const juce::Path& drawn, const juce::Path& expected)
{
    const auto a = drawn.getBounds(), b = expected.getBounds();

    // Each edge must agree within 0.01 before any pixels are compared; this also gives both images
    // below the same size.
    if (std::abs (a.getX() - b.getX()) > 0.01f || std::abs (a.getY() - b.getY()) > 0.01f
        || std::abs (a.getRight() - b.getRight()) > 0.01f || std::abs (a.getBottom() - b.getBottom()) > 0.01f)
        return false;

    // Both filled at eight times the size, where a tenth of a unit is most of a pixel.
    constexpr auto scale = 8.0f;
    const auto area = a.getUnion (b).expanded (1.0f);
    // The area's corner is moved to the image origin and then scaled, so a point one unit right of
    // the corner lands on pixel column 8.
    const auto toImage = juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (scale);

    const auto fill = [&] (const juce::Path& path)
    {
        juce::Image image (juce::Image::SingleChannel, (int) std::ceil (area.getWidth() * scale),
                           (int) std::ceil (area.getHeight() * scale), true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.fillPath (path, toImage);
        return image;
    };

    const auto drawnImage = fill (drawn), expectedImage = fill (expected);
    const juce::Image::BitmapData one (drawnImage, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData two (expectedImage, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < one.height; ++y)
        for (int x = 0; x < one.width; ++x)
            if (std::abs ((int) *one.getPixelPointer (x, y) - (int) *two.getPixelPointer (x, y)) > 16)
                return false;

    return true;
}

juce::Path roundedRectangle (juce::Rectangle<float> area, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (area, corner);
    return path;
}

juce::Path ellipse (juce::Rectangle<float> area)
{
    juce::Path path;
    path.addEllipse (area);
    return path;
}

juce::Path stroked (const juce::Path& path, float thickness)
{
    juce::Path result;
    juce::PathStrokeType (thickness).createStrokedPath (result, path);
    return result;
}

AlongRay alongRay (const juce::Path& path, juce::Point<float> centre, float angle)
{
    // The angle turns clockwise from straight up, with y downward. Angle 0 gives along (0, -1) and
    // a quarter turn gives (1, 0); across is along turned a further quarter clockwise.
    const juce::Point<float> along (std::sin (angle), -std::cos (angle));
    const juce::Point<float> across (std::cos (angle), std::sin (angle));

    AlongRay result { std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), 0.0f };

    forEachVertex (path, [&] (juce::Point<float> p)
    {
        const auto d = p - centre;
        // A vertex 10 units above the centre, at angle 0, has distance 10 and an across component
        // of 0.
        const auto distance = d.getDotProduct (along);
        result.from = juce::jmin (result.from, distance);
        result.to = juce::jmax (result.to, distance);
        result.halfWidth = juce::jmax (result.halfWidth, std::abs (d.getDotProduct (across)));
    });

    return result;
}

juce::Point<float> firstPoint (const juce::Path& path)
{
    juce::Path::Iterator it (path);
    // This is the first element's first point, normally where the path starts; an empty path gives
    // (0, 0).
    return it.next() ? juce::Point<float> (it.x1, it.y1) : juce::Point<float>();
}

juce::Range<float> radialExtent (const juce::Path& path, juce::Point<float> centre)
{
    auto nearest = std::numeric_limits<float>::max(), farthest = 0.0f;

    forEachVertex (path, [&] (juce::Point<float> p)
    {
        nearest = juce::jmin (nearest, p.getDistanceFrom (centre));
        farthest = juce::jmax (farthest, p.getDistanceFrom (centre));
    });

    return { nearest, farthest };
}

} // namespace ovra::test
