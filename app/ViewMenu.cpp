/*
 * Builds the view popup menu from the current skin, fit and drawn scale, and carries out the item
 * picked. The ids below are the only link between build and chosen. A size item's id is firstSize
 * plus its index into the steps, so chosen can turn the id back into a scale.
 */
#include "app/ViewMenu.h"

#include "app/Fit.h"
#include "app/MainComponent.h"

namespace ovra::view
{

namespace
{
    // Sizes take ids 10 to 17, between the skins and refreshItem.
    enum ItemIds
    {
        spaceItem   = 1,
        ovraItem    = 2,
        firstSize   = 10,
        refreshItem = 20,
        footerItem  = -1
    };
}

const Steps& sizeSteps()
{
    static const Steps steps { 0.5f, 0.6f, 0.7f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f };
    return steps;
}

float fit (juce::Rectangle<int> freeArea, int height)
{
    return fit::largestFittingScale (freeArea, height, fit::maximumScale) + 0.001f;
}

juce::PopupMenu build (Skin current, float fitting, float drawnScale)
{
    juce::PopupMenu menu;

    menu.addSectionHeader ("SKIN");
    menu.addItem (spaceItem, "SPACE", true, current == Skin::space);
    menu.addItem (ovraItem, "OVRA", true, current == Skin::ovra);

    menu.addSectionHeader ("SIZE  (or drag the bottom-right corner)");

    for (size_t i = 0; i < sizeSteps().size(); ++i)
    {
        const auto step = sizeSteps()[i];
        // For example, a fitting of 1.151 (1.15 plus the tolerance) enables 1.15 but disables 1.3
        // and 1.5.
        const auto fits = step <= fitting;
        const auto label = juce::String (juce::roundToInt (step * 100.0f)) + " %"
                         + (fits ? "" : "  (BIGGER THAN THIS SCREEN)");

        // Ticked when the drawn scale is within 0.02 of the step, so a drawn 0.86 ticks 85 %.
        menu.addItem (firstSize + (int) i, label, fits, std::abs (drawnScale - step) < 0.02f);
    }

    menu.addSeparator();
    menu.addItem (refreshItem, "REFRESH THE LIST");
    menu.addItem (footerItem, "OVRA VANDREL 1.0.15  |  SORVENT", false);

    return menu;
}

void chosen (juce::Component::SafePointer<MainComponent> mainComponent, int result, const Steps& steps)
{
    // 0 is a dismissal; the footer's -1 is disabled, and any non-positive id is ignored.
    if (mainComponent == nullptr || result <= 0)
        return;

    // For example, id 13 with eight steps is a size at index 3, giving 0.85.
    const auto isSize = result >= firstSize && result < firstSize + (int) steps.size();

    if (result == spaceItem)
        mainComponent->applySkin (Skin::space);
    else if (result == ovraItem)
        mainComponent->applySkin (Skin::ovra);
    else if (result == refreshItem)
        mainComponent->refresh();
    else if (isSize && mainComponent->onScaleChosen != nullptr)
        mainComponent->onScaleChosen (steps[(size_t) (result - firstSize)]);
}

} // namespace ovra::view
