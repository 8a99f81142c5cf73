// The application's two command-line modes as whole processes, each against its floor: --status
// against a bare C program that makes the same tests and prints the same lines, --snapshot against
// its two paints and two PNG encodings done inside this process.

#include "bench/Command.h"
#include "bench/Figures.h"
#include "bench/SideBySide.h"

#include "app/MainComponent.h"

#include <iostream>

namespace ovra::bench
{

namespace
{
    const juce::String statusFloor (VANDREL_STATUS_FLOOR_PATH);

    /** What --snapshot does apart from starting a process, opening no window and writing files: both
        skins' main components rendered at 2x and encoded as PNG, in memory.
    */
    class SnapshotFloor
    {
    public:
        explicit SnapshotFloor (const Fixture& fixture)
            : settings (fixture.scratch().getChildFile ("snapshot.settings"), juce::PropertiesFile::Options())
        {
        }

        /** The two encoded images, SPACE first. */
        std::vector<juce::MemoryBlock> render()
        {
            std::vector<juce::MemoryBlock> encoded;

            for (const auto skin : { Skin::space, Skin::ovra })
            {
                settings.setValue ("skin", (int) skin);
                MainComponent component (settings);
                const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 2.0f);

                juce::MemoryOutputStream stream;
                juce::PNGImageFormat().writeImageToStream (image, stream);
                encoded.push_back (stream.getMemoryBlock());
            }

            return encoded;
        }

    private:
        juce::PropertiesFile settings;
    };

    bool statusMatches (const Fixture& fixture)
    {
        const auto ours = fixture.scratch().getChildFile ("status-ours.txt");
        const auto floors = fixture.scratch().getChildFile ("status-floor.txt");

        if (Command ({ applicationUnderTest(), "--status" }, ours.getFullPathName()).run() != 0
            || Command ({ statusFloor }, floors.getFullPathName()).run() != 0)
        {
            std::cerr << "vandrel_bench: --status or its floor failed\n";
            return false;
        }

        const auto text = ours.loadFileAsString();

        if (text != floors.loadFileAsString() || juce::StringArray::fromLines (text.trimEnd()).size() != (int) products().size())
        {
            std::cerr << "vandrel_bench: the status floor does not print what --status prints\n";
            return false;
        }

        return true;
    }

    bool snapshotMatches (const Fixture& fixture, SnapshotFloor& floor)
    {
        const auto shot = fixture.scratch().getChildFile ("check.png");

        if (Command ({ applicationUnderTest(), "--snapshot", shot.getFullPathName() }).run() != 0)
        {
            std::cerr << "vandrel_bench: --snapshot failed\n";
            return false;
        }

        // The same pixels encode to the same bytes, so the files must equal the floor's images.
        const auto encoded = floor.render();
        const juce::File files[] { shot, shot.getSiblingFile ("check-ovra.png") };

        for (size_t i = 0; i < std::size (files); ++i)
        {
            juce::MemoryBlock written;

            if (! files[i].loadFileAsData (written) || written != encoded[i])
            {
                std::cerr << "vandrel_bench: " << files[i].getFullPathName() << " is not what the snapshot floor encodes\n";
                return false;
            }
        }

        return true;
    }
}

bool registerProcesses (const Fixture& fixture, Registry& registry)
{
    const auto floor = std::make_shared<SnapshotFloor> (fixture);
    registry.alive.push_back (floor);

    if (! statusMatches (fixture) || ! snapshotMatches (fixture, *floor))
        return false;

    const auto status = std::make_shared<Command> (juce::StringArray { applicationUnderTest(), "--status" });
    const auto bare = std::make_shared<Command> (juce::StringArray { statusFloor });
    const auto snapshot = std::make_shared<Command> (juce::StringArray { applicationUnderTest(), "--snapshot",
                                                                         fixture.scratch().getChildFile ("shot.png").getFullPathName() });
    registry.alive.insert (registry.alive.end(), { status, bare, snapshot });

    // The registry keeps what the benchmarks use; they hold plain pointers, so that nothing of the
    // framework's outlives it in the benchmark library's statics.
    registry.add ({ "status", "ratio", 3.0, false }, benchmark::kMillisecond, 9,
                  [ours = status.get(), floorProgram = bare.get()] (benchmark::State& state)
                  {
                      sideBySide (state,
                                  [ours] { benchmark::DoNotOptimize (ours->run()); },
                                  [floorProgram] { benchmark::DoNotOptimize (floorProgram->run()); });
                  });

    // Over half a second a side: two iterations per repetition keep the run to about 15 s.
    registry.add ({ "snapshot", "ratio", 1.3, false }, benchmark::kMillisecond, 5,
                  [ours = snapshot.get(), inProcess = floor.get()] (benchmark::State& state)
                  {
                      sideBySide (state,
                                  [ours] { benchmark::DoNotOptimize (ours->run()); },
                                  [inProcess] { benchmark::DoNotOptimize (inProcess->render()); });
                  })
        ->Iterations (2);

    return true;
}

} // namespace ovra::bench
