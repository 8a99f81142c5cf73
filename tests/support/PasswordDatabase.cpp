/*
 * Gives a started program a password database of one user and one group, written into a temporary
 * folder of its own, and environment variables that preload nss_wrapper and point it at both
 * files. applyTo sets the preload path without checking that the library exists; isAvailable is
 * the check.
 */
#include "tests/support/PasswordDatabase.h"

#include <unistd.h>

namespace ovra::test
{

namespace
{
    juce::File library()
    {
        return juce::File ("/usr/lib/x86_64-linux-gnu/libnss_wrapper.so");
    }
}

PasswordDatabase::PasswordDatabase (const juce::String& home)
{
    const auto uid = juce::String ((int) ::geteuid()), gid = juce::String ((int) ::getegid());
    // The entry takes the test's effective uid and gid, so the started program, running as the
    // same user, finds itself here with the home folder given.
    passwd.replaceWithText ("tester:x:" + uid + ":" + gid + ":tester:" + home + ":/bin/sh\n");
    group.replaceWithText ("tester:x:" + gid + ":\n");
}

bool PasswordDatabase::isAvailable()
{
    return library().existsAsFile();
}

Process::Options PasswordDatabase::applyTo (Process::Options options) const
{
    options.environment["LD_PRELOAD"] = library().getFullPathName().toStdString();
    options.environment["NSS_WRAPPER_PASSWD"] = passwd.getFullPathName().toStdString();
    options.environment["NSS_WRAPPER_GROUP"] = group.getFullPathName().toStdString();

    // Its dlopen with RTLD_DEEPBIND would stop a sanitized program.
    options.environment["NSS_WRAPPER_DISABLE_DEEPBIND"] = "1";
    return options;
}

} // namespace ovra::test
