#include "app/posix/Home.h"

#include "app/posix/Utf8.h"

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <string>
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
    // A runtime folder that is named has been found fit (see handover::settleRuntimeVariable): the
    // store's files go there.
    if (const auto* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] != '\0')
        return;

    // Else they go in the cache folder, made with every folder on its way: it must stand in a folder
    // that is there. A relative one would be made in the working folder.
    const auto* cacheVariable = std::getenv ("XDG_CACHE_HOME");
    const auto* homeVariable = std::getenv ("HOME");
    const auto cache = cacheVariable != nullptr && cacheVariable[0] != '\0' ? std::string (cacheVariable)
                     : isUsable (homeVariable) ? std::string (homeVariable) + "/.cache"
                                               : std::string();

    if (! cache.empty() && cache.front() == '/')
    {
        const auto slash = cache.find_last_of ('/');
        const auto parent = slash == 0 ? std::string ("/") : cache.substr (0, slash);
        struct stat info {};

        if (::stat (parent.c_str(), &info) == 0 && S_ISDIR (info.st_mode))
            return;
    }

    ::setenv ("DCONF_PROFILE", "/dev/null", 1);
}

juce::File folder()
{
    const auto* variable = std::getenv ("HOME");
    return isUsable (variable) ? juce::File (juce::CharPointer_UTF8 (variable)) : juce::File();
}

} // namespace ovra::home
