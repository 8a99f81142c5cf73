// A program that does one wrong thing on request, for the tests that prove the sanitized build is
// armed: each wrong thing must be reported, and the report must end the program with an error. A
// sanitized build that passed every test without them could simply have its sanitizers switched off.

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    // Out of the optimiser's reach, so that each wrong thing really happens.
    volatile int offset = 3;
    void* volatile kept = nullptr;

    __attribute__ ((noinline)) void leak()
    {
        for (int i = 0; i < 16; ++i)
            kept = std::malloc (100);

        kept = nullptr;
    }

    __attribute__ ((noinline)) int overflow()
    {
        auto* numbers = new int[3] {};
        const auto read = numbers[offset];
        delete[] numbers;
        return read;
    }

    __attribute__ ((noinline)) int undefined()
    {
        int big = 0x7fffffff - 1 + offset;
        return big + 1;
    }
}

int main (int argc, char** argv)
{
    const char* what = argc > 1 ? argv[1] : "";

    if (std::strcmp (what, "leak") == 0)
        leak();
    else if (std::strcmp (what, "overflow") == 0)
        std::printf ("%d\n", overflow());
    else if (std::strcmp (what, "undefined") == 0)
        std::printf ("%d\n", undefined());
    else
        return 2;

    std::printf ("went on after the wrong thing\n");
    return 0;
}
