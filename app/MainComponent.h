#pragma once

#include "catalogue/Catalogue.h"
#include "look/LookAndFeel.h"
#include "look/SkinButton.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{

/** The one component the application shows: the header, the panel that frames the product list, one
    row per catalogue product and the skin button that opens the view menu.

    It is laid out in logical pixels at a fixed width of 920, its height following the number of
    installed products (334 + 34 per shown row, at least one row's worth); whoever shows it scales it
    as a whole. It owns the look and feel that it and its children draw with, re-checks every product
    every 2 s, shows and hides rows as bundles appear and disappear, and keeps the chosen skin in the
    settings under "skin".

    It works on its own, without a window: both callbacks are optional.
*/
class MainComponent : public juce::Component,
                      private juce::Timer
{
public:
    /** Reads the stored skin, builds one row per catalogue product, scans, lays itself out (920 wide at
        the origin, not yet visible) and starts the re-check timer.
    */
    explicit MainComponent (juce::PropertiesFile& settings);
    ~MainComponent() override;

    /** Called by the view menu's size items with the scale chosen. Set by the owner. */
    std::function<void (float)> onScaleChosen;

    /** Called when the layout has changed the number of shown rows or the height. Set by the owner. */
    std::function<void()> onHeightChanged;

    //==============================================================================
    /** Switches the whole application to a skin: sets the current skin, re-applies the look and
        feel's colours, stores the choice under "skin" and repaints, also when the skin is unchanged.
    */
    void applySkin (Skin skin);

    /** Re-reads every product's installation at once, lays the rows out and repaints. */
    void refresh();

    /** Shows the rows of installed products, marks the first shown one, sizes the component to 920 by
        its height and places the children; calls onHeightChanged when the count or the height changed.
    */
    void layoutRows();

    /** Opens the view menu next to the skin button and returns at once; the choice arrives later. */
    void showViewMenu();

    /** Counts a tick of the 250 ms timer; every eighth tick re-checks every product, lays the rows
        out and repaints.
    */
    void timerCallback() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    /** One product of the list: a separator, a dot, the product's name and its installed formats. */
    class Row : public juce::Component
    {
    public:
        explicit Row (int catalogueIndex);
        ~Row() override;

        /** Re-reads the product's installation and repaints, whether or not it changed. */
        void update();

        void paint (juce::Graphics&) override;

        bool first = true;          // no shown row precedes this one: it draws no separator
        State state;                // the product's installation as last read
        const int index;            // the product's position in the catalogue

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Row)
    };

    /** The number of rows shown as of the last layout. */
    int getShownRows() const noexcept               { return shownRows; }

    /** The row of catalogue product i. */
    const Row& getRow (int i) const                 { return *rows.getUnchecked (i); }

private:
    juce::PropertiesFile& settings;
    LookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow { this, 650 };
    SkinButton skinButton;
    juce::OwnedArray<Row> rows;
    int ticks = 0;
    int shownRows = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace ovra
