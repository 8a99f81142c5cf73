#include "app/posix/Home.h"

#include "app/posix/Utf8.h"

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovra::home
{

bool isUsable (const char* path)
{
    return path != nullptr && path[0] == '/' && utf8::isText (path);
}

Decision decide (const char* variable, const char* fromDatabase)
{
    if (isUsable (variable))
        return {};

    // A name that is not text is told: the user surely meant that folder, and it is not used.
    const auto notText = variable != nullptr && ! utf8::isText (variable);
    const juce::String why = notText ? "HOME is not UTF-8 text, which the program cannot read"
                                     : "HOME is " + (variable == nullptr ? juce::String ("not set")
                                                                         : "not an absolute path (\"" + juce::String::fromUTF8 (variable) + "\")");

    if (isUsable (fromDatabase))
        return { std::string (fromDatabase),
                 notText ? why + "; the home folder is " + juce::String::fromUTF8 (fromDatabase) + ", as the password database has it"
                         : juce::String() };

    return { std::string(),
             why + " and the password database names no usable home folder either: the settings are neither read nor"
                   " written, and the plug-in folders in the home folder count as absent" };
}

void settle()
{
    const auto* variable = std::getenv ("HOME");

    if (isUsable (variable))
        return;

    const auto* entry = ::getpwuid (::geteuid());
    const auto decision = decide (variable, entry != nullptr ? entry->pw_dir : nullptr);

    if (decision.newValue.has_value())
        ::setenv ("HOME", decision.newValue->c_str(), 1);

    if (decision.complaint.isNotEmpty())
    {
        std::fprintf (stderr, "ovra-vandrel: %s\n", decision.complaint.toRawUTF8());
        std::fflush (stderr);
    }
}

void keepDesktopSettingsOutOfAMissingHome()
{
    const auto named = [] (const char* variable)
    {
        const auto* value = std::getenv (variable);
        return value != nullptr && value[0] != '\0';
    };

    if (named ("XDG_RUNTIME_DIR") || named ("XDG_CACHE_HOME"))
        return;

    struct stat info {};
    const auto* home = std::getenv ("HOME");

    if (isUsable (home) && ::stat (home, &info) == 0 && S_ISDIR (info.st_mode))
        return;

    ::setenv ("DCONF_PROFILE", "/dev/null", 1);
}

juce::File folder()
{
    const auto* variable = std::getenv ("HOME");
    return isUsable (variable) ? juce::File (juce::CharPointer_UTF8 (variable)) : juce::File();
}

} // namespace ovra::home
