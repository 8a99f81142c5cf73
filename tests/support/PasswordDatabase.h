#pragma once

#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace ovra::test
{

/** The password database as a program started by a test sees it: one entry, for the user running the
    tests, with the home folder given (any text, "~" included). Through nss_wrapper, preloaded into
    that program only, so the machine's own database is neither read nor changed.
*/
class PasswordDatabase
{
public:
    explicit PasswordDatabase (const juce::String& home);

    /** False when nss_wrapper (Debian's libnss-wrapper) is not installed. */
    static bool isAvailable();

    /** The same options, for a program that reads this database. */
    Process::Options applyTo (Process::Options options) const;

private:
    TempFolder folder;
    juce::File passwd = folder / "passwd", group = folder / "group";
};

} // namespace ovra::test
