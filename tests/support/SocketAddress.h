#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/un.h>

namespace ovra::test
{

/** The address of a Unix socket at this file, or nothing when its path is too long for one. */
std::optional<sockaddr_un> socketAddressOf (const juce::File& file);

} // namespace ovra::test
