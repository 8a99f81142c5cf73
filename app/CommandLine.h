#pragma once

#include <juce_core/juce_core.h>

namespace ovra::cli
{

/** The three ways the process can run. */
enum class Mode
{
    window,     // the normal start: the main window and the message loop
    status,     // "--status": print every product's formats and quit
    snapshot    // "--snapshot PATH": render both skins into PNG files and quit
};

/** What the command line asks for. `snapshotPath` is set in the snapshot mode only, and may be empty
    when no argument follows the option.
*/
struct Choice
{
    Mode mode = Mode::window;
    juce::String snapshotPath;
};

/** The place of the first argument that is not UTF-8 text (ovra::utf8::isText: the framework reads
    every argument as UTF-8 and trusts it to be so), 1 for the one after the program's name, or 0 when
    every argument is text.
*/
int firstArgumentThatIsNotText (int argc, const char* const* argv);

/** Picks the mode from the arguments as the system handed them over, one by one (the framework's
    getCommandLineParameterArray, never the line it joins them into, which loses where an argument
    ends): "--status" anywhere wins over "--snapshot" anywhere, and the argument after the first
    "--snapshot" is the path, exactly as given. Anything else is the normal start. Options match whole
    arguments, case-sensitively.
*/
Choice choose (const juce::StringArray& arguments);

/** True when an argument contains "--" anywhere, option or not: such a launch runs beside an open
    window instead of handing itself over to it.
*/
bool allowsSeveralInstances (const juce::StringArray& arguments);

} // namespace ovra::cli
