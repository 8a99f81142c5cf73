/*
 * Puts a component on the desktop behind a peer that has no native window, so that mouse moves can
 * be fed to the framework without a display. The constructor sizes the desk to its child, shows it
 * and adds it to the desktop, which makes the framework call createNewPeer for the Peer below.
 * That peer only stores its bounds and maps points by their position. moveMouseTo hands each move
 * to the peer's handleMouseEvent, and the framework's hover state follows those moves.
 */
#include "tests/support/Desk.h"

namespace ovra::test
{

/** A window that exists only for the framework: it keeps its bounds, maps positions by them, and
    does nothing else.
*/
class Desk::Peer : public juce::ComponentPeer
{
public:
    // Forwards the component and style flags; the peer keeps no other state than its bounds.
    Peer (juce::Component& c, int flags) : juce::ComponentPeer (c, flags) {}

    void* getNativeHandle() const override                                  { return nullptr; }
    void setVisible (bool) override                                         {}
    void setTitle (const juce::String&) override                            {}
    // The stored bounds are what getBounds, the coordinate mapping and contains all work from.
    void setBounds (const juce::Rectangle<int>& b, bool) override           { bounds = b; }
    juce::Rectangle<int> getBounds() const override                         { return bounds; }
    // With bounds at (100, 50), the local point (10, 10) maps to the global point (110, 60);
    // globalToLocal undoes it.
    juce::Point<float> localToGlobal (juce::Point<float> p) override        { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override        { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override                                       {}
    bool isMinimised() const override                                       { return false; }
    void setFullScreen (bool) override                                      {}
    bool isFullScreen() const override                                      { return false; }
    void setIcon (const juce::Image&) override                              {}
    // Tests in local coordinates: in a 200 x 100 peer, (5, 5) is inside wherever the peer sits,
    // and any negative point is outside.
    bool contains (juce::Point<int> p, bool) const override                 { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override               { return {}; }
    juce::BorderSize<int> getFrameSize() const override                     { return {}; }
    bool setAlwaysOnTop (bool) override                                     { return false; }
    void toFront (bool) override                                            {}
    void toBehind (juce::ComponentPeer*) override                           {}
    bool isFocused() const override                                         { return false; }
    void grabFocus() override                                               {}
    void repaint (const juce::Rectangle<int>&) override                     {}
    void performAnyPendingRepaintsNow() override                            {}
    void setAlpha (float) override                                          {}
    juce::StringArray getAvailableRenderingEngines() override               { return {}; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    // Starts empty until the framework calls setBounds.
    juce::Rectangle<int> bounds;
};

Desk::Desk (juce::Component& child)
{
    // Right and bottom rather than width and height, so a child at (10, 20) sized 100 x 50 gives a
    // 110 x 70 desk that covers it where it already is.
    setSize (child.getRight(), child.getBottom());
    addAndMakeVisible (child);
    setVisible (true);
    // Creates the peer through createNewPeer; before this, getPeer is null and moveMouseTo does
    // nothing.
    addToDesktop (0);
}

Desk::~Desk()
{
    // Must come before removeFromDesktop, because moveMouseTo needs the peer to deliver the move.
    moveMouseAway();
    removeFromDesktop();
}

juce::ComponentPeer* Desk::createNewPeer (int styleFlags, void*)
{
    // The framework keeps the returned peer as this component's peer.
    return new Peer (*this, styleFlags);
}

void Desk::moveMouseTo (juce::Point<float> position)
{
    // A plain move: no modifiers or buttons, zero pressure and orientation, stamped with the
    // current time.
    if (auto* peer = getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {}, 0.0f, 0.0f,
                                juce::Time::currentTimeMillis());
}

void Desk::moveMouseAway()
{
    // Negative on both axes, so it lies outside the desk's zero-origin area and nothing on it
    // stays hovered.
    moveMouseTo ({ -1000.0f, -1000.0f });
}

} // namespace ovra::test
