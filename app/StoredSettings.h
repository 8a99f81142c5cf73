#pragma once

#include "look/Skin.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

/** The settings file as the application opens and reads it, whatever it holds.

    The two keys:
    - "skin": a whole number in decimal digits, with an optional sign and blanks around it, is OVRA
      when it is 0 and SPACE otherwise, however many digits it has (the framework's integer reading
      would wrap a huge one round to 0). Other text counts as the framework reads it as an integer:
      0, so OVRA, for text that does not begin with digits. Missing: SPACE.
    - "size": a decimal number (digits with an optional point and exponent, an optional sign, blanks
      around it) whose value is finite, brought within 0.5 to 2 as ovra::fit::clampScale does.
      Anything else (text, "nan", "inf", a number too large for a double, an empty value) is unusable
      and counts as missing: 1.
*/
namespace ovra::stored
{

/** The default of each key, for a missing value (and an unusable size). */
constexpr Skin defaultSkin = Skin::space;
constexpr double defaultScale = 1.0;

/** The skin a stored text stands for. */
Skin skinFrom (const juce::String& text);

/** The window scale a stored text stands for, clamped; nothing when the text is unusable. */
std::optional<float> scaleFrom (const juce::String& text);

/** The stored skin, or the default. */
Skin skin (const juce::PropertySet& settings);

/** The stored window scale, clamped, or the default. */
float scale (const juce::PropertySet& settings);

/** Makes the settings object for this description of the settings file, with these outcomes:
    - missing, or a readable regular file: read, and written as usual;
    - a regular file that holds something but cannot be read as settings (garbage, truncated XML, a
      binary file): its bytes are first kept, as they are, beside it under the name that
      unreadableCopy() gives (ovra::files::keepAside: a hard link, which needs no free space, or a
      checked copy), and the settings start empty and are written as usual; until a complete copy
      exists, nothing is ever written over the file;
    - anything else at the path (a folder, a FIFO, a device), or a file where a folder on the way to
      it should be: not read and never written, and a change is a save that fails (save() says why);
    - no home folder (ovra::home::folder() is none): nothing is read or written, and nothing is told
      (the start has said already that there is no home folder).
    Readable means read as the XML document that save() writes: the framework would also take any
    bytes after "PROP" or "CPRP" for its binary form, which this program never writes.
    Never fails: the worst case is empty settings that are never saved.

    The framework itself never saves these settings on a timer (millisecondsBeforeSaving is -1,
    whatever `options` says); the caller saves them with save(). Its destructor still saves changes
    that are pending, in its own way: a caller that saves them clears that first (setNeedsToBeSaved).
*/
std::unique_ptr<juce::PropertiesFile> open (const juce::PropertiesFile::Options& options);

/** Writes the settings to their file if they have changed since they were read or last saved: the
    XML document that the framework writes, through ovra::files::replaceWithBytes (a complete file or
    the old one, never a temporary file left behind, not even by an ending signal). Then they no
    longer need saving.

    The file's folder is made when missing (ovra::files::makeFolder), but only it: a home folder that
    does not exist is never made, and a folder made is given its mode only while it is the one made
    (a user may put a link in its place as root saves into their home). A new file is 0644 less the
    umask, but always readable and writable by its owner, as the folder made is; a file replaced keeps
    its rights, but is always readable by its owner, so that the next start reads back what was saved.

    Ok when written, when there was nothing to write, and when there is no home folder. Fails, saying
    why in words fit to show after the file's path (fileOf()), when the write fails (a read-only or
    full home, a home that does not exist), when open() found something at the path that is no file
    to write, and when the file holds something unreadable of which no copy could be kept; they then
    still need saving. Call it on the message thread, one save at a time.
*/
juce::Result save (juce::PropertiesFile& settings);

/** The settings file that save() writes, or would write: for settings that open() made never to be
    saved, the path it found unfit, which the settings themselves do not hold.
*/
juce::File fileOf (const juce::PropertiesFile& settings);

/** Where open() keeps an unreadable settings file's bytes: "<its name>.unreadable" beside it, or,
    when that is taken, the first free one of "<its name>.unreadable-2", "-3" and so on.
*/
juce::File unreadableCopy (const juce::File& settingsFile);

} // namespace ovra::stored
