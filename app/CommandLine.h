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
    when no token follows the option.
*/
struct Choice
{
    Mode mode = Mode::window;
    juce::String snapshotPath;
};

/** Splits the framework's command-line text on blanks, line ends and tabs, double quotes grouping and
    staying part of the token, and picks the mode: "--status" anywhere wins over "--snapshot" anywhere;
    anything else is the normal start. Options match whole tokens, case-sensitively.
*/
Choice choose (const juce::String& commandLine);

/** True when the command line contains "--" anywhere, option or not: such a launch runs beside an open
    window instead of handing itself over to it.
*/
bool allowsSeveralInstances (const juce::String& commandLine);

} // namespace ovra::cli
