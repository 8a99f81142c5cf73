#include "app/MainComponent.h"

#include "app/Fit.h"
#include "app/StoredSettings.h"
#include "app/ViewMenu.h"
#include "app/posix/Home.h"

namespace ovra
{

namespace
{
    constexpr int logicalWidth = 920;
    constexpr int rowHeight = 34;

    int heightFor (int shownRows)
    {
        return 334 + rowHeight * juce::jmax (1, shownRows);
    }
}

MainComponent::MainComponent (juce::PropertiesFile& settingsToUse)
    : settings (settingsToUse)
{
    applySkin (stored::skin (settings));
    setLookAndFeel (&lookAndFeel);

    skinButton.onClick = [this] { showViewMenu(); };
    addAndMakeVisible (skinButton);

    for (int i = 0; i < (int) products().size(); ++i)
    {
        auto* row = rows.add (new Row (i));
        row->update();
        addAndMakeVisible (row);
    }

    refresh();
    startTimer (250);
}

MainComponent::~MainComponent()
{
    // Detach the look and feel while it still exists: the members go after this body.
    setLookAndFeel (nullptr);
}

//==============================================================================
void MainComponent::applySkin (Skin skin)
{
    currentSkin() = skin;
    lookAndFeel.applyColours();
    settings.setValue ("skin", skin == Skin::space ? 1 : 0);
    sendLookAndFeelChange();
    repaint();
}

void MainComponent::refresh()
{
    for (auto* row : rows)
        row->update();

    layoutRows();
    repaint();
}

void MainComponent::layoutRows()
{
    int shown = 0;

    for (auto* row : rows)
    {
        const auto installed = ! row->state.parts.isEmpty();
        row->first = shown == 0;
        row->setVisible (installed);

        if (installed)
            ++shown;
    }

    const auto height = heightFor (shown);

    if (shown == shownRows && getHeight() == height)
    {
        resized();
        repaint();
        return;
    }

    // From none to one shown row the height stays the same, and still the owner hears of it.
    shownRows = shown;
    setBounds (getX(), getY(), logicalWidth, height);

    if (onHeightChanged != nullptr)
        onHeightChanged();

    resized();
    repaint();
}

void MainComponent::showViewMenu()
{
    // The scale the scaler draws this component at; the identity when there is no window.
    const auto drawnScale = getTransform().mat00;
    auto menu = view::build (currentSkin(), view::fit (fit::freeArea (this), getHeight()), drawnScale);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&skinButton),
                        [safe = SafePointer<MainComponent> (this), steps = view::sizeSteps()] (int result)
                        {
                            view::chosen (safe, result, steps);
                        });
}

void MainComponent::timerCallback()
{
    ++ticks;

    if ((ticks & 7) != 0)
        return;

    for (auto* row : rows)
        if (stateOf (products()[(size_t) row->index], home::folder()) != row->state)
            row->update();

    // Laid out, and so repainted whole, whether or not a row changed.
    layoutRows();
}

void MainComponent::resized()
{
    // Constants of the 920-wide logical layout only: the real size on screen is the scaler's business.
    skinButton.setBounds (870, 16, 26, 26);

    int k = 0;

    for (auto* row : rows)
        if (row->isVisible())
            row->setBounds (24, 246 + rowHeight * k++, 872, rowHeight);
}

} // namespace ovra
