/*
 * Wraps a low-level graphics context: each call first hands note() a line naming the call and its
 * arguments, then passes the call unchanged to the wrapped target and returns what it returns. The
 * helpers in the anonymous namespace turn rectangles, transforms, fills and fonts into text,
 * writing every float with enough digits to tell it from its neighbours.
 */
#include "bench/GraphicsLog.h"

#include <cstdio>

namespace ovra::bench
{

namespace
{
    /** A float written so that it reads back as the same float. */
    juce::String exact (float value)
    {
        // Nine significant digits tell any two floats apart: 0.1f comes out as 0.100000001, where
        // the six digits of plain %g would print 0.1.
        char text[32];
        std::snprintf (text, sizeof (text), "%.9g", (double) value);
        return text;
    }

    // The rectangle as x, y, width and height, separated by single spaces.
    juce::String describe (const juce::Rectangle<float>& r)
    {
        return exact (r.getX()) + " " + exact (r.getY()) + " " + exact (r.getWidth()) + " " + exact (r.getHeight());
    }

    juce::String describe (const juce::AffineTransform& t)
    {
        return "[" + exact (t.mat00) + " " + exact (t.mat01) + " " + exact (t.mat02) + " "
                   + exact (t.mat10) + " " + exact (t.mat11) + " " + exact (t.mat12) + "]";
    }

    // Only the size is written, not the pixels, so two images of equal size give the same text.
    juce::String describe (const juce::Image& image)
    {
        return "image " + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight());
    }

    // A fill that is neither a colour, a gradient nor a tiled image has no kind text; every fill
    // ends with its opacity and its transform.
    juce::String describe (const juce::FillType& fill)
    {
        juce::String text;

        if (fill.isColour())
        {
            text = "colour " + fill.colour.toString();
        }
        else if (fill.isGradient())
        {
            const auto& g = *fill.gradient;
            text << "gradient " << (g.isRadial ? "radial " : "linear ")
                 << exact (g.point1.x) << " " << exact (g.point1.y) << " "
                 << exact (g.point2.x) << " " << exact (g.point2.y);

            // Each colour stop is written as position:colour; positions are doubles, narrowed to
            // float before exact() writes them.
            for (int i = 0; i < g.getNumColours(); ++i)
                text << " " << exact ((float) g.getColourPosition (i)) << ":" << g.getColour (i).toString();
        }
        else if (fill.isTiledImage())
        {
            text = describe (fill.image);
        }

        return text + " opacity " + exact (fill.getOpacity()) + " " + describe (fill.transform);
    }

    // Name, style, height, extra kerning and horizontal scale; no other property of the font is
    // written.
    juce::String describe (const juce::Font& font)
    {
        return font.getTypefaceName() + " " + font.getTypefaceStyle() + " " + exact (font.getHeight())
             + " kerning " + exact (font.getExtraKerningFactor()) + " scale " + exact (font.getHorizontalScale());
    }
}

// The target is kept as passed in and must outlive the log.
GraphicsLog::GraphicsLog (juce::LowLevelGraphicsContext& targetToUse)
    : target (targetToUse)
{
}

// Queries are passed to note() as drawing calls are, before the answer is fetched from the target.
bool GraphicsLog::isVectorDevice() const
{
    note ("isVectorDevice");
    return target.isVectorDevice();
}

void GraphicsLog::setOrigin (juce::Point<int> origin)
{
    note ("setOrigin " + origin.toString());
    target.setOrigin (origin);
}

void GraphicsLog::addTransform (const juce::AffineTransform& t)
{
    note ("addTransform " + describe (t));
    target.addTransform (t);
}

float GraphicsLog::getPhysicalPixelScaleFactor()
{
    note ("getPhysicalPixelScaleFactor");
    return target.getPhysicalPixelScaleFactor();
}

bool GraphicsLog::clipToRectangle (const juce::Rectangle<int>& r)
{
    note ("clipToRectangle " + r.toString());
    return target.clipToRectangle (r);
}

bool GraphicsLog::clipToRectangleList (const juce::RectangleList<int>& list)
{
    // Every rectangle of the list in its iteration order, each in parentheses after the call name.
    juce::String text ("clipToRectangleList");

    for (const auto& r : list)
        text << " (" << r.toString() << ")";

    note (text);
    return target.clipToRectangleList (list);
}

void GraphicsLog::excludeClipRectangle (const juce::Rectangle<int>& r)
{
    note ("excludeClipRectangle " + r.toString());
    target.excludeClipRectangle (r);
}

void GraphicsLog::clipToPath (const juce::Path& path, const juce::AffineTransform& t)
{
    note ("clipToPath " + path.toString() + " " + describe (t));
    target.clipToPath (path, t);
}

void GraphicsLog::clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& t)
{
    note ("clipToImageAlpha " + describe (image) + " " + describe (t));
    target.clipToImageAlpha (image, t);
}

bool GraphicsLog::clipRegionIntersects (const juce::Rectangle<int>& r)
{
    note ("clipRegionIntersects " + r.toString());
    return target.clipRegionIntersects (r);
}

juce::Rectangle<int> GraphicsLog::getClipBounds() const
{
    note ("getClipBounds");
    return target.getClipBounds();
}

bool GraphicsLog::isClipEmpty() const
{
    note ("isClipEmpty");
    return target.isClipEmpty();
}

void GraphicsLog::saveState()
{
    note ("saveState");
    target.saveState();
}

void GraphicsLog::restoreState()
{
    note ("restoreState");
    target.restoreState();
}

void GraphicsLog::beginTransparencyLayer (float opacity)
{
    note ("beginTransparencyLayer " + exact (opacity));
    target.beginTransparencyLayer (opacity);
}

void GraphicsLog::endTransparencyLayer()
{
    note ("endTransparencyLayer");
    target.endTransparencyLayer();
}

void GraphicsLog::setFill (const juce::FillType& fill)
{
    note ("setFill " + describe (fill));
    target.setFill (fill);
}

void GraphicsLog::setOpacity (float opacity)
{
    note ("setOpacity " + exact (opacity));
    target.setOpacity (opacity);
}

void GraphicsLog::setInterpolationQuality (juce::Graphics::ResamplingQuality quality)
{
    // The resampling quality is written as the integer value of its enum.
    note ("setInterpolationQuality " + juce::String ((int) quality));
    target.setInterpolationQuality (quality);
}

void GraphicsLog::fillAll()
{
    note ("fillAll");
    target.fillAll();
}

// The integer rectangle is written by its own toString; " replacing" is added only when existing
// contents are to be replaced, so the two forms differ in the log.
void GraphicsLog::fillRect (const juce::Rectangle<int>& r, bool replaceExistingContents)
{
    note ("fillRect " + r.toString() + (replaceExistingContents ? " replacing" : ""));
    target.fillRect (r, replaceExistingContents);
}

void GraphicsLog::fillRect (const juce::Rectangle<float>& r)
{
    // This float overload writes its coordinates exactly, unlike the integer one above.
    note ("fillRect " + describe (r));
    target.fillRect (r);
}

void GraphicsLog::fillRectList (const juce::RectangleList<float>& list)
{
    juce::String text ("fillRectList");

    for (const auto& r : list)
        text << " (" << describe (r) << ")";

    note (text);
    target.fillRectList (list);
}

void GraphicsLog::fillPath (const juce::Path& path, const juce::AffineTransform& t)
{
    note ("fillPath " + path.toString() + " " + describe (t));
    target.fillPath (path, t);
}

void GraphicsLog::drawImage (const juce::Image& image, const juce::AffineTransform& t)
{
    note ("drawImage " + describe (image) + " " + describe (t));
    target.drawImage (image, t);
}

void GraphicsLog::drawLine (const juce::Line<float>& line)
{
    note ("drawLine " + exact (line.getStartX()) + " " + exact (line.getStartY()) + " "
                      + exact (line.getEndX()) + " " + exact (line.getEndY()));
    target.drawLine (line);
}

void GraphicsLog::setFont (const juce::Font& font)
{
    note ("setFont " + describe (font));
    target.setFont (font);
}

const juce::Font& GraphicsLog::getFont()
{
    note ("getFont");
    return target.getFont();
}

void GraphicsLog::drawGlyph (int glyphNumber, const juce::AffineTransform& t)
{
    // Only the glyph number and the transform are written.
    note ("drawGlyph " + juce::String (glyphNumber) + " " + describe (t));
    target.drawGlyph (glyphNumber, t);
}

bool GraphicsLog::drawTextLayout (const juce::AttributedString& text, const juce::Rectangle<float>& area)
{
    // Only the attributed string's plain text is written; its attributes, such as fonts and
    // colours, are not.
    note ("drawTextLayout " + text.getText() + " " + describe (area));
    return target.drawTextLayout (text, area);
}

} // namespace ovra::bench
