#include "app/StoredSettings.h"

#include "app/Fit.h"
#include "app/posix/Home.h"
#include "app/posix/KeepAside.h"
#include "app/posix/MakeFolder.h"
#include "app/posix/Replaceable.h"
#include "app/posix/SafeFile.h"

#include <cerrno>
#include <cmath>
#include <sys/stat.h>

namespace ovra::stored
{

namespace
{
    /** Reads the digits at `i` onwards; returns how many there were. */
    int skipDigits (const juce::String& text, int& i)
    {
        const auto start = i;

        while (i < text.length() && juce::CharacterFunctions::isDigit (text[i]))
            ++i;

        return i - start;
    }

    void skipSign (const juce::String& text, int& i)
    {
        if (i < text.length() && (text[i] == '+' || text[i] == '-'))
            ++i;
    }

    /** Optional sign, then digits, and nothing else. */
    bool isWholeNumber (const juce::String& text)
    {
        int i = 0;
        skipSign (text, i);
        return skipDigits (text, i) > 0 && i == text.length();
    }

    /** Optional sign, digits with an optional point (a digit on at least one side), an optional
        exponent, and nothing else.
    */
    bool isDecimalNumber (const juce::String& text)
    {
        int i = 0;
        skipSign (text, i);
        auto digits = skipDigits (text, i);

        if (i < text.length() && text[i] == '.')
        {
            ++i;
            digits += skipDigits (text, i);
        }

        if (digits == 0)
            return false;

        if (i < text.length() && (text[i] == 'e' || text[i] == 'E'))
        {
            ++i;
            skipSign (text, i);

            if (skipDigits (text, i) == 0)
                return false;
        }

        return i == text.length();
    }
}

Skin skinFrom (const juce::String& text)
{
    const auto trimmed = text.trim();

    // A whole number is not read through an int, which would let a huge one wrap round: 4294967296 is no 0.
    if (isWholeNumber (trimmed))
        return trimmed.containsAnyOf ("123456789") ? Skin::space : Skin::ovra;

    return trimmed.getIntValue() != 0 ? Skin::space : Skin::ovra;
}

std::optional<float> scaleFrom (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (! isDecimalNumber (trimmed))
        return {};

    // The framework's own reading of an ordinary number, as before; "1e999" comes out infinite.
    const auto value = trimmed.getDoubleValue();

    if (! std::isfinite (value))
        return {};

    return fit::clampScale ((float) juce::jlimit (-1.0e6, 1.0e6, value));
}

Skin skin (const juce::PropertySet& settings)
{
    return settings.containsKey ("skin") ? skinFrom (settings.getValue ("skin")) : defaultSkin;
}

float scale (const juce::PropertySet& settings)
{
    return scaleFrom (settings.getValue ("size")).value_or ((float) defaultScale);
}

//==============================================================================
namespace
{
    /** Whether settings that are never saved are read from their file first. */
    enum class Read
    {
        nothing,
        theFile
    };

    /** Settings that open() made never to be saved, with where they would have gone and the reason
        to give when a change of them is lost; no reason when there is no file to save them to.
    */
    struct NeverSaved : public juce::PropertiesFile
    {
        NeverSaved (const juce::File& path, Read read, const juce::PropertiesFile::Options& readOnly, const juce::String& reason)
            : juce::PropertiesFile (read == Read::theFile ? path : juce::File(), readOnly), where (path), why (reason)
        {
        }

        const juce::File where;
        const juce::String why;
    };

    /** The first path on the way to `file` that is there and is no folder; none when there is none. */
    juce::File notAFolderOnTheWayTo (const juce::File& file)
    {
        for (auto path = file.getParentDirectory(); ! path.isRoot(); path = path.getParentDirectory())
        {
            struct stat info {};

            if (::stat (path.getFullPathName().toRawUTF8(), &info) == 0)
                return S_ISDIR (info.st_mode) ? juce::File() : path;
        }

        return {};
    }
}

juce::File unreadableCopy (const juce::File& settingsFile)
{
    const auto name = settingsFile.getFileName() + ".unreadable";
    auto copy = settingsFile.getSiblingFile (name);

    for (int n = 2; copy.exists() || copy.isSymbolicLink(); ++n)
        copy = settingsFile.getSiblingFile (name + "-" + juce::String (n));

    return copy;
}

std::unique_ptr<juce::PropertiesFile> open (const juce::PropertiesFile::Options& description)
{
    // Every save goes through save(), which writes safely and tells a failure; the framework's own
    // timer would write the file its way, and say nothing when that fails.
    auto options = description;
    options.millisecondsBeforeSaving = -1;

    // The framework puts the file under "~"; without a home folder that would be the root's.
    const auto file = home::folder() != juce::File() ? options.getDefaultFile() : juce::File();
    const auto path = file.getFullPathName();

    // Read from `file`, or not at all, and never saved to it.
    auto neverSaved = [&options, &file] (Read read, const juce::String& why)
    {
        auto readOnly = options;
        readOnly.doNotSave = true;
        return std::make_unique<NeverSaved> (file, read, readOnly, why);
    };

    // stat() follows links: what counts is what a link leads to. Nothing there (or a dangling link)
    // is a first start.
    struct stat info {};

    if (path.isEmpty())
        return neverSaved (Read::nothing, {});

    const auto found = ::stat (path.toRawUTF8(), &info) == 0;

    // A folder, a FIFO that would block, a device that never ends: neither read nor written, and a
    // choice that then cannot be written is told as any failed save is.
    if (found && ! S_ISREG (info.st_mode))
        return neverSaved (Read::nothing, files::whyNotReplaceable (file));

    if (! found && errno == ENOTDIR)
        return neverSaved (Read::nothing, notAFolderOnTheWayTo (file).getFullPathName() + " is not a folder; it was left alone");

    auto settings = std::make_unique<juce::PropertiesFile> (file, options);

    // The framework reads its binary form first, and takes any bytes after "PROP" or "CPRP" for
    // settings. The application writes only the XML form: nothing else counts as readable.
    if (! file.existsAsFile() || file.getSize() == 0 || juce::parseXMLIfTagMatches (file, "PROPERTIES") != nullptr)
        return settings;

    // Whatever the framework made of it, the settings start empty, as for garbage. A direct change,
    // which marks nothing to be saved.
    settings->getAllProperties().clear();

    // Garbage, truncated or otherwise unreadable: the next save would replace it, so keep its bytes.
    // Were it to go unkept, it is never written over.
    if (files::keepAside (file, unreadableCopy (file)))
        return settings;

    auto unkept = neverSaved (Read::theFile, "it holds something that cannot be read as settings, and no copy of it could "
                                    "be kept, so it is not written over");
    unkept->getAllProperties().clear();
    return unkept;
}

//==============================================================================
juce::File fileOf (const juce::PropertiesFile& settings)
{
    if (const auto* never = dynamic_cast<const NeverSaved*> (&settings))
        return never->where;

    return settings.getFile();
}

juce::Result save (juce::PropertiesFile& settings)
{
    const juce::ScopedLock lock (settings.getLock());

    if (! settings.needsToBeSaved())
        return juce::Result::ok();

    // Never saved: by design when there is no home folder, told when there is a path to write.
    if (const auto* never = dynamic_cast<const NeverSaved*> (&settings))
        return never->why.isEmpty() ? juce::Result::ok() : juce::Result::fail (never->why);

    const auto file = settings.getFile();

    // The framework's own document, as PropertiesFile writes it: one VALUE element a key, with a value
    // that parses as XML kept as an element.
    juce::XmlElement document ("PROPERTIES");
    const auto& values = settings.getAllProperties();

    for (int i = 0; i < values.size(); ++i)
    {
        auto* entry = document.createNewChildElement ("VALUE");
        entry->setAttribute ("name", values.getAllKeys()[i]);

        if (auto element = juce::parseXML (values.getAllValues()[i]))
            entry->addChildElement (element.release());
        else
            entry->setAttribute ("val", values.getAllValues()[i]);
    }

    // Only the settings' own folder is made, never the home folder that holds it, and both the folder
    // and a new file stay the user's to read and write whatever the umask.
    if (const auto made = files::makeFolder (file.getParentDirectory()); made.failed())
        return made;

    const auto text = document.toString();
    const auto written = files::replaceWithBytes (file, text.toRawUTF8(), text.getNumBytesAsUTF8(),
                                                  files::Rights::readBack);

    if (written.wasOk())
        settings.setNeedsToBeSaved (false);

    return written;
}

} // namespace ovra::stored
