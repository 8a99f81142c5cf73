#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    /** Turns every framework assertion into a test failure: an assertion that fires is a fault to find. */
    class AssertionsFail : public juce::Logger
    {
    public:
        void logMessage (const juce::String& message) override
        {
            if (message.startsWith ("JUCE Assertion failure"))
                ADD_FAILURE() << message;
            else
                std::cerr << message << std::endl;
        }
    };

    /** The framework, initialised once for the whole test program, so that components, fonts and
        images work without a display and without leaks.
    */
    class Framework : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            juce::Logger::setCurrentLogger (&logger);
            initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }

        void TearDown() override
        {
            initialiser.reset();
            juce::Logger::setCurrentLogger (nullptr);
        }

    private:
        AssertionsFail logger;
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    };
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new Framework);
    return RUN_ALL_TESTS();
}
