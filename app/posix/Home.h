#pragma once

#include <juce_core/juce_core.h>

/** Where the user's home folder is, for the scan's user-level plug-in folders and for the settings.

    The framework takes HOME as it finds it: "~" (or "~/x") makes its home lookup parse "~" through
    itself until the stack is gone, an empty HOME puts the home folder at the root of the file system,
    a relative one resolves against whatever the working folder is, and bytes that are not UTF-8 text
    are read past their end. So the application settles HOME once, before the framework starts, as
    other Unix programs do: an unset, empty, relative or non-UTF-8 HOME counts as unset, and the home
    folder is then the user's entry in the password database. Where that gives no usable folder either,
    there is no home folder: HOME is emptied (which the framework reads as "no folder" without harm),
    the user-level plug-in folders count as absent and the settings are neither read nor written.
*/
namespace ovra::home
{

/** True for an absolute path in UTF-8 text: a home folder the application can use. */
bool isUsable (const char* path);

/** What settle() does with these facts: the value HOME gets (nothing: HOME is left as it is) and the
    line to print on standard error (empty: nothing to say).
*/
struct Decision
{
    std::optional<std::string> newValue;
    juce::String complaint;
};

/** `variable` is HOME (nullptr: unset), `fromDatabase` the password database's folder for the user
    (nullptr: no entry).
*/
Decision decide (const char* variable, const char* fromDatabase);

/** Makes HOME usable or empty as above, and says on standard error when there is no home folder or
    when a HOME that is not UTF-8 text was set aside. Call it once, before the framework starts.
*/
void settle();

/** Keeps the programs that the framework starts (gsettings, and dconf where it is installed, asked for
    the display's scale even by a snapshot) from making a home folder that does not exist. Without a
    runtime folder (XDG_RUNTIME_DIR) named, their settings store keeps its runtime files in the cache
    folder (XDG_CACHE_HOME, else "~/.cache"), and makes every folder on the way: the home folder and
    its parents when it does not exist, or any folder on the way to a cache folder named there, or
    ".cache" in the working folder when there is no home folder or the cache folder is relative. When
    the cache folder is not absolute or its parent is not there, and only then, the store is given an
    empty profile (DCONF_PROFILE=/dev/null): they read the settings' defaults, as they would find them
    in a home that holds nothing, and make nothing.
    Call it once, in main, after settle() and after XDG_RUNTIME_DIR is settled, before the framework starts.
*/
void keepDesktopSettingsOutOfAMissingHome();

/** The home folder: HOME when it is usable, else none (juce::File()). */
juce::File folder();

} // namespace ovra::home
