#include "app/Window.h"

#include "app/Fit.h"
#include "app/Scaler.h"
#include "app/StoredSettings.h"

// Built off the desktop: the framework makes its native window anew each time the title bar or the
// resizability changes on the desktop, and shows the one it drops. Everything is set first, then the
// one native window is made, at its place and size, and shown; a close sent to it is never lost to a
// window that has gone.
VandrelApplication::Window::Window (const juce::String& title, juce::PropertiesFile& settingsToUse)
    : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::allButtons, false),
      settings (settingsToUse)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new Scaler (settings), true);
    setResizable (true, true);

    auto& mainComponent = static_cast<Scaler*> (getContentComponent())->mainComponent;
    mainComponent.onScaleChosen = [this] (float chosen) { applySize (chosen); };
    mainComponent.onHeightChanged = [this] { applySize (scale); };

    // A stored size that is no usable number opens the window at the default; the stored text itself
    // changes only when the user resizes the window.
    applySize (ovra::stored::scale (settings));
    centreWithSize (getWidth(), getHeight());
    addToDesktop();
    setVisible (true);

    // From here on a change of size is the user's, and is stored; those of the construction, showing
    // the window included, leave the stored size as it was.
    constructed = true;
}

VandrelApplication::Window::~Window() = default;

int VandrelApplication::Window::contentHeight()
{
    if (auto* scaler = dynamic_cast<Scaler*> (getContentComponent()))
        return scaler->mainComponent.getHeight();

    return 368;
}

void VandrelApplication::Window::applySize (float requestedScale)
{
    const auto height = contentHeight();
    scale = ovra::fit::clampScale (requestedScale);

    // Every resize that follows is the program's own, not the user's: resized() stores none of them.
    const juce::ScopedValueSetter<bool> applyingNow (applying, true);

    setResizeLimits (460, height / 2, 1840, 2 * height);

    const auto effective = ovra::fit::largestFittingScale (ovra::fit::freeArea (this), height, scale);
    const auto size = ovra::fit::windowSize (effective, height, getContentComponentBorder());
    setBounds (getX(), getY(), size.x, size.y);

    if (isOnDesktop())
        setBounds (ovra::fit::keepInside (getBounds(), ovra::fit::freeArea (this)));
}

void VandrelApplication::Window::resized()
{
    juce::DocumentWindow::resized();

    if (applying || ! constructed)
        return;

    // A window with no area is none that the user sized: the framework reads the bounds of a native
    // window that another program has destroyed as empty, when a move of it was still to be handled.
    if (auto* scaler = dynamic_cast<Scaler*> (getContentComponent()); scaler != nullptr && ! scaler->getLocalBounds().isEmpty())
    {
        scale = ovra::fit::scaleToShow (scaler->getWidth(), scaler->getHeight(), scaler->mainComponent.getHeight());
        settings.setValue ("size", (double) scale);
    }
}

void VandrelApplication::Window::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

juce::String VandrelApplication::Window::checkLine()
{
    auto* peer = getPeer();
    const auto styleFlags = peer != nullptr ? peer->getStyleFlags() : 0;
    const auto yesNo = [] (bool b) { return juce::String (b ? "yes" : "no"); };
    const auto has = [&] (int flag) { return yesNo ((styleFlags & flag) != 0); };
    const auto bounds = getScreenBounds();

    return "OVRA WINDOW  native " + yesNo (isUsingNativeTitleBar())
         + "  close " + has (juce::ComponentPeer::windowHasCloseButton)
         + "  minimise " + has (juce::ComponentPeer::windowHasMinimiseButton)
         + "  zoom " + has (juce::ComponentPeer::windowHasMaximiseButton)
         + "  edges resize " + has (juce::ComponentPeer::windowIsResizable)
         + "  bounds " + juce::String (bounds.getX()) + " " + juce::String (bounds.getY())
         + " " + juce::String (bounds.getWidth()) + " " + juce::String (bounds.getHeight());
}
