#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
    /** Turns every framework assertion into a failure: an assertion that fires is a fault to find.
        During a test it fails that test; after the tests (the framework's leak checks run at exit) it
        makes the whole program fail.
    */
    class AssertionsFail : public juce::Logger
    {
    public:
        bool testsRunning = true;

        void logMessage (const juce::String& message) override
        {
            std::cerr << message << std::endl;

            if (! message.startsWith ("JUCE Assertion failure"))
                return;

            if (testsRunning)
                ADD_FAILURE() << message;
            else
                std::_Exit (3);
        }
    };

    // Never deleted, so that it still hears the leak checks that run during static destruction,
    // whatever order the statics of the test program go in.
    AssertionsFail& assertions()
    {
        static auto* logger = new AssertionsFail();
        return *logger;
    }

    /** The framework, initialised once for the whole test program, so that components, fonts and
        images work without a display.
    */
    class Framework : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }

        void TearDown() override
        {
            initialiser.reset();
        }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    };
}

int main (int argc, char** argv)
{
    juce::Logger::setCurrentLogger (&assertions());

    // Finding no DISPLAY, the framework tries ":0" all the same; the tests in this program run without
    // a display, so a name that no display can have keeps them off whatever answers there.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        setenv ("DISPLAY", "none", 1);

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new Framework);
    const auto result = RUN_ALL_TESTS();

    assertions().testsRunning = false;
    return result;
}
