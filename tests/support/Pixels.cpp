/*
 * Renders test images, compares them pixel by pixel, counts painted pixels, and writes PNG files
 * next to the test program so that differing images can be inspected.
 */
#include "tests/support/Pixels.h"

namespace ovra::test
{

juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

juce::File savePng (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getSiblingFile (juce::File::createLegalFileName (name) + ".png");
    // juce::FileOutputStream writes on at the end of an existing file, so the old file is removed
    // first and the result holds only this PNG.
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return file;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // A size mismatch is reported as -1 and not as a pixel count.
    if (a.getBounds() != b.getBounds())
        return -1;

    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;

    return count;
}

bool sameImages (const juce::Image& a, const juce::Image& b, const juce::String& name)
{
    // A size mismatch gives -1, which is not 0, so both images are saved in that case too, as
    // name-a.png and name-b.png.
    const auto same = differingPixels (a, b) == 0;

    if (! same)
    {
        savePng (a, name + "-a");
        savePng (b, name + "-b");
    }

    return same;
}

int paintedPixels (const juce::Image& image)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                ++count;

    return count;
}

} // namespace ovra::test
