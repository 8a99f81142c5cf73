#pragma once

#include "app/DestroyedWindowWatch.h"
#include "app/EventQueueWatch.h"
#include "app/VandrelApplication.h"

/** The application's only top-level window: a document window with the native title bar, a black
    background and the three title-bar buttons, whose content is the scaler holding the main component.

    It sizes itself from one number, the window scale, applied to the main component's logical size
    (920 wide, its height following the list), keeps itself inside the free area of its screen, stores
    the scale that the user sets by resizing it under "size", and quits the application when closed,
    or when another X client destroys it, which leaves the process nothing to show.
    It saves no settings itself: the application does, and also when the display is lost.
*/
class VandrelApplication::Window : public juce::DocumentWindow
{
public:
    /** Builds the window at the stored size, centred, then puts it on the desktop and shows it: one
        native window, mapped once, where it stays. A stored size that is no usable number (see
        ovra::stored) opens it at 1; the settings keep what they hold.
    */
    Window (const juce::String& title, juce::PropertiesFile& settings);
    ~Window() override;

    /** Applies a window scale: clamps it to 0.5 to 2 (NaN to 1), sets the resize limits, fits the window to its
        screen's free area and keeps it inside. Never writes the settings.
    */
    void applySize (float requestedScale);

    /** The line that the window check prints: the window's native capabilities and its bounds. */
    juce::String checkLine();

    void resized() override;
    void closeButtonPressed() override;

private:
    int contentHeight();

    juce::PropertiesFile& settings;
    float scale = 1.0f;
    bool applying = false;
    bool constructed = false;
    ovra::x11::EventQueueWatch eventQueueWatch { *this };
    ovra::x11::DestroyedWindowWatch destroyedWindowWatch { *this, [] { juce::JUCEApplication::getInstance()->systemRequestedQuit(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Window)
};
