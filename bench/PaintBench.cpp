// One full paint of the main component with 31 rows, per skin and scale, against the same drawing
// calls made with every argument worked out beforehand.

#include "bench/Figures.h"
#include "bench/GraphicsLog.h"
#include "bench/PaintFloor.h"
#include "bench/SideBySide.h"

#include <cstring>
#include <iostream>
#include <memory>

namespace ovra::bench
{

namespace
{
    /** Sets a graphics context up as Component::createComponentSnapshot does: the scale, then the origin. */
    void prepare (juce::Graphics& g, float scale)
    {
        // At scale 1 no transform is added, so no addTransform call reaches the context; both
        // sides go through this function, so their logs begin the same way either way.
        if (scale != 1.0f)
            g.addTransform (juce::AffineTransform::scale (scale));

        // The origin is set even though it is zero, so that the call sequence matches the
        // snapshot's.
        g.setOrigin ({ 0, 0 });
    }

    // Compares the images line by line. Both must have the same size and format, which holds
    // because both come from blank().
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);

        // Only width times pixelStride bytes are compared on each line, so any padding after a
        // line's pixels is ignored; for example, a 100-pixel-wide ARGB line compares 400 bytes.
        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp (first.getLinePointer (y), second.getLinePointer (y), (size_t) (a.getWidth() * first.pixelStride)) != 0)
                return false;

        return true;
    }

    /** A main component in one skin over the fixture, the floor worked out from it, and the image
        that both paint into at one scale.
    */
    class PaintCase
    {
    public:
        // Each skin and scale gets its own settings file, such as space2.settings. The settings
        // come first because the component takes them by reference, and the floor comes after the
        // component because it reads the component's size and laid-out children.
        PaintCase (const Fixture& fixture, Skin skinToUse, float scaleToUse)
            : skin (skinToUse), scale (scaleToUse)
        {
            // The cast truncates the scale, so 1.0f gives "1" and 2.0f gives "2".
            const auto name = juce::String (skin == Skin::space ? "space" : "ovra") + juce::String ((int) scale) + ".settings";
            settings = std::make_unique<juce::PropertiesFile> (fixture.scratch().getChildFile (name), juce::PropertiesFile::Options());
            settings->setValue ("skin", (int) skin);
            component = std::make_unique<MainComponent> (*settings);
            floor = std::make_unique<PaintFloor> (*component);
            image = blank();
        }

        juce::String name() const
        {
            return juce::String ("paint/") + (skin == Skin::space ? "SPACE" : "OVRA") + "/x" + juce::String ((int) scale);
        }

        int shownRows() const       { return component->getShownRows(); }

        /** Both sides once into fresh images through a log: true when they made the same calls and
            drew the same pixels; otherwise says where they part.
        */
        bool floorMatches() const
        {
            // All cases share the one current skin, so each case sets its own before painting.
            currentSkin() = skin;

            // Fresh cleared images keep this check apart from the image that measure paints into
            // again and again.
            const auto ours = blank(), floors = blank();
            juce::LowLevelGraphicsSoftwareRenderer oursRenderer (ours), floorRenderer (floors);
            GraphicsLog oursLog (oursRenderer), floorLog (floorRenderer);

            {
                juce::Graphics g (oursLog);
                prepare (g, scale);
                component->paintEntireComponent (g, true);
            }

            {
                juce::Graphics g (floorLog);
                prepare (g, scale);
                floor->paint (g);
            }

            const auto& a = oursLog.lines();
            const auto& b = floorLog.lines();

            // The loop runs to the longer log. StringArray's operator[] returns an empty string
            // past the end, so a log that stops early differs at its first missing call.
            for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
            {
                if (a[i] != b[i])
                {
                    std::cerr << "vandrel_bench: " << name() << ": call " << i << " differs\n  ours:  " << a[i]
                              << "\n  floor: " << b[i] << "\n";
                    return false;
                }
            }

            // The pixels are compared only once the calls already agree.
            if (! samePixels (ours, floors))
            {
                std::cerr << "vandrel_bench: " << name() << ": the same calls drew different pixels\n";
                return false;
            }

            return true;
        }

        // Both sides paint into the same member image, which is never cleared between runs, so
        // each timed pass covers the drawing and no image allocation.
        void measure (benchmark::State& state)
        {
            currentSkin() = skin;

            sideBySide (state,
                        [this]
                        {
                            juce::Graphics g (image);
                            prepare (g, scale);
                            component->paintEntireComponent (g, true);
                        },
                        [this]
                        {
                            juce::Graphics g (image);
                            prepare (g, scale);
                            floor->paint (g);
                        });
        }

    private:
        // The kind of image that createComponentSnapshot makes for this component.
        juce::Image blank() const
        {
            // The size is the component's size times the scale, rounded; a component 900 wide
            // gives 1800 at scale 2. The final true clears the image.
            return { juce::Image::ARGB, juce::roundToInt (scale * (float) component->getWidth()),
                     juce::roundToInt (scale * (float) component->getHeight()), true };
        }

        Skin skin;
        float scale;
        std::unique_ptr<juce::PropertiesFile> settings;
        std::unique_ptr<MainComponent> component;
        std::unique_ptr<PaintFloor> floor;
        juce::Image image;
    };
}

// Registers four cases, each skin at scales 1 and 2, and stops with false at the first case whose
// floor fails the check.
bool registerPaint (const Fixture& fixture, Registry& registry)
{
    for (const auto skin : { Skin::space, Skin::ovra })
    {
        for (const auto scale : { 1.0f, 2.0f })
        {
            // The registry keeps the case alive, so the reference that the lambda captures
            // outlives this function.
            const auto kept = std::make_shared<PaintCase> (fixture, skin, scale);
            registry.alive.push_back (kept);
            auto& paintCase = *kept;

            // Every product must be shown as a row before the floor is compared with the paint.
            if (paintCase.shownRows() != (int) products().size() || ! paintCase.floorMatches())
            {
                std::cerr << "vandrel_bench: " << paintCase.name() << ": the floor does not draw what the paint draws\n";
                return false;
            }

            registry.add ({ paintCase.name().toStdString(), "ratio", 1.2, false }, benchmark::kMillisecond, 9,
                          [&paintCase] (benchmark::State& state) { paintCase.measure (state); });
        }
    }

    return true;
}

} // namespace ovra::bench
