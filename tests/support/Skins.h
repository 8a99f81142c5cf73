#pragma once

#include "look/Skin.h"

namespace ovra::test
{

/** Sets the current skin for the length of a scope and puts the previous one back at its end, so that
    tests never leak a skin into each other.
*/
class UseSkin
{
public:
    explicit UseSkin (Skin skin) : saved (currentSkin())    { currentSkin() = skin; }
    ~UseSkin()                                              { currentSkin() = saved; }

private:
    Skin saved;
};

inline const char* nameOf (Skin skin)   { return skin == Skin::space ? "SPACE" : "OVRA"; }

} // namespace ovra::test
