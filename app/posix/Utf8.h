#pragma once

namespace ovra::utf8
{

/** True when these bytes, up to their terminating zero, are UTF-8 text as the standard has it
    (RFC 3629): every sequence whole, none overlong, no surrogate, nothing past U+10FFFF.

    The framework reads every argument as UTF-8 and trusts it to be so: given other bytes it reads,
    and then writes, past the end of its strings, and turns a Latin-1 "café.png" into "caf". So the
    application hands it only text.
*/
bool isText (const char* bytes);

} // namespace ovra::utf8
