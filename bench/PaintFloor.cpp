/*
 * Works out, from a laid-out main component and the palette current at construction, every
 * argument that the component's paint passes to juce::Graphics, then replays those calls on
 * demand. The constructor walks the component's visible children in order and turns the skin
 * button and each row into a Child entry with its precomputed drawing data. paint then draws the
 * background, header and panel through paintMain, and for each child that meets the clip runs
 * child(), which repeats the framework's save, clip and origin steps before paintRow or
 * paintSkinButton. All state is fixed in the constructor, so paint is const and can run any number
 * of times. The palette's glow flag picks the SPACE drawing (sky, grid, stars, corner brackets)
 * over the plain panel.
 */
#include "bench/PaintFloor.h"

#include "look/Legible.h"

#include <stdexcept>
#include <tuple>

namespace ovra::bench
{

namespace
{
    // Every text uses the same justification and the ellipsis flag, so the calls match the
    // paint's.
    void drawLeft (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
    {
        g.drawText (text, area, juce::Justification::centredLeft, true);
    }
}

// Members are initialised in the header's declaration order, not in this list's order. Each
// initialiser here depends only on palette, which is declared first. The palette is copied now, so
// a later skin change does not reach the floor.
PaintFloor::PaintFloor (const MainComponent& component)
    : palette (currentPalette()),
      width ((float) component.getWidth()),
      height ((float) component.getHeight()),
      headerFont (LookAndFeel::heading (22.0f)),
      titleFont (palette.glow ? LookAndFeel::heading (11.0f) : LookAndFeel::font (13.5f)),
      columnFont (LookAndFeel::font (11.5f)),
      secondary (legible::reach (palette.muted, palette.surface, 5.0f)),
      separatorColour (palette.track.withAlpha (0.6f)),
      formatsColour (palette.text.withAlpha (0.7f)),
      nameFont (LookAndFeel::heading (15.0f)),
      formatsFont (LookAndFeel::font (13.0f))
{
    if (component.getShownRows() == 0)
        throw std::logic_error ("the paint floor covers a list with rows only");

    // A radial gradient (the final true) centred at 72% of the width and 20% of the height, fading
    // to a transparent background at the bottom, 20% across.
    sky = juce::ColourGradient (juce::Colour (0x8c0b1830), 0.72f * width, 0.2f * height,
                                palette.background.withAlpha (0.0f), 0.2f * width, height, true);
    grid = palette.accent.withAlpha (0.035f);

    // Lines every 40 px from 0 up to but not including the edge: a width of 900 gives 0, 40, …,
    // 880, which is 23 columns.
    for (float x = 0.0f; x < width; x += 40.0f)
        gridColumns.push_back ((int) x);

    for (float y = 0.0f; y < height; y += 40.0f)
        gridRows.push_back ((int) y);

    // The fixed seed gives the same 140 stars on every construction. Each star takes four draws in
    // this order, so reordering them changes every star that follows.
    juce::Random random (2026);

    for (int i = 0; i < 140; ++i)
    {
        Star star {};
        star.x = random.nextFloat() * width;
        star.y = random.nextFloat() * height;
        // About one star in ten is drawn larger.
        star.size = random.nextFloat() < 0.1f ? 1.6f : 1.0f;
        star.colour = palette.text.withAlpha (random.nextFloat() * 0.25f + 0.08f);
        stars.push_back (star);
    }

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (headerFont, "OVRA ", 0.0f, 0.0f);
    // The second word starts after the width of "OVRA " including its trailing space, measured
    // from the first word's left edge at 24 and truncated to an int.
    const auto secondWordX = 24 + (int) glyphs.getBoundingBox (0, -1, true).getWidth();

    firstWord = { "OVRA", { 24.0f, 12.0f, 120.0f, 32.0f } };
    secondWord = { "VANDREL", { (float) secondWordX, 12.0f, 300.0f, 32.0f } };

    // The panel is 48 px plus 34 px per row: with 31 rows its height is 48 + 1054 = 1102.
    panel = { 20.0f, 206.0f, 880.0f, 48.0f + 34.0f * (float) component.getShownRows() };
    // Half a pixel in, so that the 1-px outline lies along the panel's edge.
    outline = panel.reduced (0.5f);
    panelFill = juce::ColourGradient (palette.surface.brighter (0.06f).withAlpha (0.92f), panel.getX(), panel.getY(),
                                      palette.inset.withAlpha (0.92f), panel.getX(), panel.getBottom(), false);
    panelEdge = palette.glow ? palette.accent.withAlpha (0.14f) : palette.line;
    bracketColour = palette.accent.withAlpha (0.65f);

    const auto l = outline.getX(), t = outline.getY(), r = outline.getRight(), b = outline.getBottom();
    const auto arm = 12.0f;

    // One L-shaped sub-path per corner: from the end of one 12-px arm to the corner, then out
    // along the other arm.
    for (const auto& [from, corner, to] : { std::tuple { juce::Point { l, t + arm }, juce::Point { l, t }, juce::Point { l + arm, t } },
                                            std::tuple { juce::Point { r - arm, t }, juce::Point { r, t }, juce::Point { r, t + arm } },
                                            std::tuple { juce::Point { l, b - arm }, juce::Point { l, b }, juce::Point { l + arm, b } },
                                            std::tuple { juce::Point { r - arm, b }, juce::Point { r, b }, juce::Point { r, b - arm } } })
    {
        brackets.startNewSubPath (from);
        brackets.lineTo (corner);
        brackets.lineTo (to);
    }

    const juce::Rectangle<float> titleRow (panel.getX() + 16.0f, panel.getY() + 10.0f, 260.0f, 22.0f);
    titleDot = { titleRow.getX(), titleRow.getY() + 9.0f, 4.0f, 4.0f };
    titleColour = palette.glow ? palette.text.withAlpha (0.75f) : secondary;
    // With glow the title moves 11 px right to make room for the 4-px dot at the row's left.
    title = { "02  THIS COMPUTER", palette.glow ? titleRow.withTrimmedLeft (11.0f) : titleRow };

    column = { "INSTALLED", { 244.0f, 220.0f, 120.0f, 14.0f } };

    // Children are kept in the component's own order. Hidden ones are skipped, and any child type
    // not known here throws, so a child is never left out without notice.
    for (int i = 0; i < component.getNumChildComponents(); ++i)
    {
        const auto* shown = component.getChildComponent (i);

        if (! shown->isVisible())
            continue;

        if (dynamic_cast<const SkinButton*> (shown) != nullptr)
        {
            // A 14×14 box centred in the button: a 30×30 button gives a box at (8, 8). The pie
            // from 0 to pi, with no inner hole, fills the right half.
            buttonBox = { (float) (shown->getWidth() - 14) / 2.0f, (float) (shown->getHeight() - 14) / 2.0f, 14.0f, 14.0f };
            buttonHalf.addPieSegment (buttonBox, 0.0f, juce::MathConstants<float>::pi, 0.0f);
            children.push_back ({ shown->getBounds(), std::nullopt });
        }
        else if (const auto* row = dynamic_cast<const MainComponent::Row*> (shown))
        {
            const auto w = (float) row->getWidth(), h = (float) row->getHeight();
            const auto& parts = row->state.parts;

            // Every row except the first gets a separator that stops 16 px short of the row's
            // right edge. The 8-px dot is centred vertically, and the formats are joined with one
            // space when there are four or more, otherwise with two.
            children.push_back ({ row->getBounds(),
                                  Row { ! row->first, w - 16.0f, { 18.0f, h * 0.5f - 4.0f, 8.0f, 8.0f },
                                        { products()[(size_t) row->index].name, { 36.0f, 0.0f, 196.0f, h } },
                                        { parts.joinIntoString (parts.size() >= 4 ? " " : "  "), { 220.0f, 0.0f, 130.0f, h } } } });
        }
        else
        {
            throw std::logic_error ("the main component shows a child that the paint floor does not know");
        }
    }
}

template <typename Paint>
void PaintFloor::child (juce::Graphics& g, juce::Rectangle<int> bounds, Paint&& paint)
{
    // This outer save restores the clip and origin when the function returns, including the early
    // return when the clip is empty.
    const juce::Graphics::ScopedSaveState clipped (g);

    if (! g.reduceClipRegion (bounds))
        return;

    g.setOrigin (bounds.getPosition());
    // The clip bounds are queried only so that the same call reaches the context; the value is not
    // used.
    juce::ignoreUnused (g.getClipBounds());

    {
        // This inner save keeps the child's own state changes from reaching the save below.
        const juce::Graphics::ScopedSaveState own (g);
        paint (g);
    }

    // An empty save scope: it saves and restores with nothing in between, repeating the calls made
    // around a child's own children.
    const juce::Graphics::ScopedSaveState overChildren (g);
}

void PaintFloor::paint (juce::Graphics& g) const
{
    // The clip is read once, before any drawing; children wholly outside it are skipped and make
    // no calls at all.
    const auto clip = g.getClipBounds();

    {
        const juce::Graphics::ScopedSaveState own (g);
        paintMain (g);
    }

    for (const auto& shown : children)
    {
        if (! clip.intersects (shown.bounds))
            continue;

        if (shown.row.has_value())
            child (g, shown.bounds, [this, &shown] (juce::Graphics& rowGraphics) { paintRow (rowGraphics, *shown.row); });
        else
            child (g, shown.bounds, [this] (juce::Graphics& buttonGraphics) { paintSkinButton (buttonGraphics); });
    }

    const juce::Graphics::ScopedSaveState overChildren (g);
}

// The order of every setColour, setFont and draw call matters, because the logs are compared call
// by call.
void PaintFloor::paintMain (juce::Graphics& g) const
{
    g.fillAll (palette.background);

    if (palette.glow)
    {
        g.setGradientFill (sky);
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, width, height));

        g.setColour (grid);

        // The lines are drawn in the order their positions were stored, columns first, then rows.
        for (const auto x : gridColumns)
            g.drawVerticalLine (x, 0.0f, height);

        for (const auto y : gridRows)
            g.drawHorizontalLine (y, 0.0f, width);

        for (const auto& star : stars)
        {
            g.setColour (star.colour);
            g.fillEllipse (star.x, star.y, star.size, star.size);
        }
    }

    g.setFont (headerFont);
    g.setColour (palette.text);
    drawLeft (g, firstWord.text, firstWord.area);
    g.setColour (palette.accent);
    drawLeft (g, secondWord.text, secondWord.area);

    // The glow panel has a gradient fill, a 3-px corner radius, brackets and a title dot; the
    // plain one has a flat fill and a 6-px radius.
    if (palette.glow)
    {
        g.setGradientFill (panelFill);
        g.fillRoundedRectangle (panel, 3.0f);
        g.setColour (panelEdge);
        g.drawRoundedRectangle (outline, 3.0f, 1.0f);
        g.setColour (bracketColour);
        g.strokePath (brackets, bracketStroke);

        g.setColour (palette.accent);
        g.fillRect (titleDot);
    }
    else
    {
        g.setColour (palette.surface);
        g.fillRoundedRectangle (panel, 6.0f);
        g.setColour (panelEdge);
        g.drawRoundedRectangle (outline, 6.0f, 1.0f);
    }

    g.setColour (titleColour);
    g.setFont (titleFont);
    drawLeft (g, title.text, title.area);

    g.setFont (columnFont);
    g.setColour (secondary);
    drawLeft (g, column.text, column.area);
}

void PaintFloor::paintSkinButton (juce::Graphics& g) const
{
    g.setColour (palette.muted);
    g.drawEllipse (buttonBox, 1.3f);
    g.fillPath (buttonHalf);
}

void PaintFloor::paintRow (juce::Graphics& g, const Row& row) const
{
    if (row.separator)
    {
        g.setColour (separatorColour);
        // The separator is drawn at the row's top, y 0, from x 16 to row.separatorRight.
        g.drawHorizontalLine (0, 16.0f, row.separatorRight);
    }

    g.setColour (palette.muted);
    g.fillRect (row.dot);

    g.setColour (palette.text);
    g.setFont (nameFont);
    drawLeft (g, row.name.text, row.name.area);

    g.setFont (formatsFont);
    g.setColour (formatsColour);
    drawLeft (g, row.formats.text, row.formats.area);
}

} // namespace ovra::bench
