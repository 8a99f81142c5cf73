// The whole-catalogue scan against a bare loop of stat(2) on the same 256 paths.

#include "bench/Figures.h"
#include "bench/SideBySide.h"

#include "app/posix/Home.h"
#include "catalogue/Catalogue.h"

#include <iostream>
#include <sys/stat.h>

namespace ovra::bench
{

namespace
{
    /** What the window's re-check does every 2 s: a fresh state for every product. */
    int scanCatalogue()
    {
        int labels = 0;

        for (const auto& product : products())
            labels += stateOf (product, home::folder()).parts.size();

        return labels;
    }

    int statEach (const std::vector<std::string>& paths)
    {
        int found = 0;
        struct stat info;

        for (const auto& path : paths)
            if (::stat (path.c_str(), &info) == 0)
                ++found;

        return found;
    }
}

bool registerScan (const Fixture& fixture, Registry& registry)
{
    // Every bundle gives its product one label of its own (the alias only stands in for a missing
    // one), so both sides must find exactly what the fixture installed.
    const auto& paths = fixture.candidates();

    if (paths.size() != 256 || statEach (paths) != fixture.bundles() || scanCatalogue() != fixture.bundles())
    {
        std::cerr << "vandrel_bench: the scan's floor no longer tests what the scan tests\n";
        return false;
    }

    registry.add ({ "scan", "ratio", 1.5, false }, benchmark::kMicrosecond, 9, [&paths] (benchmark::State& state)
                  {
                      sideBySide (state,
                                  [] { benchmark::DoNotOptimize (scanCatalogue()); },
                                  [&paths] { benchmark::DoNotOptimize (statEach (paths)); });
                  });

    return true;
}

} // namespace ovra::bench
