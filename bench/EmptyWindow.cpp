// The floor of the idle window: the framework's document window with nothing in it, set up as the
// application's window is (native title bar, the three buttons, resizable) at the size given on the
// command line. Once the window is up it prints one line, as the application does when asked to, so
// that the benchmark knows when to start measuring.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
    class EmptyWindow : public juce::DocumentWindow
    {
    public:
        EmptyWindow (int width, int height)
            : juce::DocumentWindow ("EMPTY WINDOW", juce::Colours::black, juce::DocumentWindow::allButtons, true)
        {
            setUsingNativeTitleBar (true);
            setResizable (true, true);
            centreWithSize (width, height);
            setVisible (true);
        }

        void closeButtonPressed() override
        {
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
        }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmptyWindow)
    };

    class EmptyWindowApplication : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override       { return "EMPTY WINDOW"; }
        const juce::String getApplicationVersion() override    { return "1"; }
        bool moreThanOneInstanceAllowed() override             { return true; }

        /** Arguments: the window's width and height (920 by 368 when missing). */
        void initialise (const juce::String&) override
        {
            const auto arguments = getCommandLineParameterArray();
            const auto width = arguments.size() >= 2 ? arguments[0].getIntValue() : 920;
            const auto height = arguments.size() >= 2 ? arguments[1].getIntValue() : 368;

            window = std::make_unique<EmptyWindow> (width, height);

            if (window->getPeer() != nullptr)
            {
                const auto bounds = window->getBounds();
                std::printf ("EMPTY WINDOW  bounds %d %d %d %d\n", bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
                std::fflush (stdout);
            }
        }

        void shutdown() override                { window.reset(); }
        void systemRequestedQuit() override     { quit(); }

    private:
        std::unique_ptr<EmptyWindow> window;
    };
}

START_JUCE_APPLICATION (EmptyWindowApplication)
