#include "app/StoredSettings.h"

#include "app/Fit.h"
#include "app/Home.h"
#include "app/KeepAside.h"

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
juce::File unreadableCopy (const juce::File& settingsFile)
{
    const auto name = settingsFile.getFileName() + ".unreadable";
    auto copy = settingsFile.getSiblingFile (name);

    for (int n = 2; copy.exists() || copy.isSymbolicLink(); ++n)
        copy = settingsFile.getSiblingFile (name + "-" + juce::String (n));

    return copy;
}

std::unique_ptr<juce::PropertiesFile> open (const juce::PropertiesFile::Options& options)
{
    // The framework puts the file under "~"; without a home folder that would be the root's.
    const auto file = home::folder() != juce::File() ? options.getDefaultFile() : juce::File();
    const auto path = file.getFullPathName();

    auto neverSaved = [&options] (const juce::File& from)
    {
        auto readOnly = options;
        readOnly.doNotSave = true;
        return std::make_unique<juce::PropertiesFile> (from, readOnly);
    };

    // stat() follows links: what counts is what a link leads to. Nothing there (or a dangling link)
    // is a first start.
    struct stat info {};

    if (path.isEmpty())
        return neverSaved ({});

    if (::stat (path.toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
        return neverSaved ({});     // a folder, a FIFO that would block, a device that never ends

    auto settings = std::make_unique<juce::PropertiesFile> (file, options);

    if (settings->isValidFile() || file.getSize() == 0)
        return settings;

    // Garbage, truncated or otherwise unreadable: the next save would replace it, so keep its bytes.
    // Were it to go unkept, it is never written over.
    if (files::keepAside (file, unreadableCopy (file)))
        return settings;

    return neverSaved (file);
}

} // namespace ovra::stored
