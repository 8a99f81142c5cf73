/* The floor of "ovra-vandrel --status": a bare C program that makes the same 256 existence tests,
   with stat(2), under "/" and $HOME, and prints the same 31 lines. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

/* One product: the first base name of its bundles, which is also what its line prints, and at most
   one alias tested after it (NULL for none). */
struct product
{
    const char* name;
    const char* alias;
};

/* Thirty-one names and one alias, over four formats and two roots, give 32 × 4 × 2 = 256 stat
   calls when HOME is set. */
static const struct product products[] = {
    { "OVRA", NULL },          { "OVRA ECHO", NULL },     { "OVRA DRIFT", NULL },    { "OVRA PRISM", NULL },
    { "OVRA TIDE", NULL },     { "OVRA LANTERN", NULL },  { "OVRA ANVIL", NULL },    { "OVRA HARBOR", NULL },
    { "OVRA CHORUS", "OVRA CHORUS FX" },                  { "OVRA GRAVEL", NULL },   { "OVRA VELVET", NULL },
    { "OVRA COMPASS", NULL },  { "OVRA EMBER", NULL },    { "OVRA GLACIER", NULL },  { "OVRA MERIDIAN", NULL },
    { "OVRA PULSE", NULL },    { "OVRA QUARTZ", NULL },   { "OVRA RIPPLE", NULL },   { "OVRA SHIMMER", NULL },
    { "OVRA TEMPEST", NULL },  { "OVRA UMBRA", NULL },    { "OVRA VERTEX", NULL },   { "OVRA WHISPER", NULL },
    { "OVRA ZENITH", NULL },   { "OVRA BELLOWS", NULL },  { "OVRA CASCADE", NULL },  { "OVRA DYNAMO", NULL },
    { "OVRA FURNACE", NULL },  { "OVRA HALCYON", NULL },  { "OVRA MONOLITH", NULL }, { "OVRA SPECTRUM", NULL },
};

static const struct
{
    const char* label;
    const char* folder;
    const char* suffix;
} formats[] = {
    { "APP",  "Applications",                      ".app" },
    { "VST3", "Library/Audio/Plug-Ins/VST3",       ".vst3" },
    { "AU",   "Library/Audio/Plug-Ins/Components", ".component" },
    { "CLAP", "Library/Audio/Plug-Ins/CLAP",       ".clap" },
};

static int exists (const char* root, const char* folder, const char* name, const char* suffix)
{
    char path[4096];
    struct stat info;
    /* With root "" the path starts at "/", e.g. "/Applications/OVRA.app"; stat follows symbolic
       links, so a dangling one counts as absent. */
    snprintf (path, sizeof path, "%s/%s/%s%s", root, folder, name, suffix);
    return stat (path, &info) == 0;
}

int main (void)
{
    const char* home = getenv ("HOME");
    size_t p, f;

    for (p = 0; p < sizeof products / sizeof products[0]; ++p)
    {
        const char* names[2] = { products[p].name, products[p].alias };
        /* All four labels with commas, "APP,VST3,AU,CLAP", take 17 bytes with the terminator. */
        char found[32] = "";

        for (f = 0; f < sizeof formats / sizeof formats[0]; ++f)
        {
            int n, any = 0;

            /* Both places are always tested, as the application does. */
            for (n = 0; n < 2 && names[n] != NULL; ++n)
            {
                const int inSystem = exists ("", formats[f].folder, names[n], formats[f].suffix);
                /* Without HOME only the system folders are tested, as the application does with no
                   home folder. */
                const int inHome = home != NULL && exists (home, formats[f].folder, names[n], formats[f].suffix);
                any |= inSystem | inHome;
            }

            if (any)
            {
                if (found[0] != '\0')
                    strcat (found, ",");

                strcat (found, formats[f].label);
            }
        }

        /* The name is padded to 16 columns and the labels to 18; that padding is part of what the
           benchmark compares byte for byte. */
        printf ("%-16s%-18s\n", products[p].name, found[0] != '\0' ? found : "-");
    }

    /* A failed write of standard output gives exit status 1, which the benchmark treats as the
       floor failing. */
    return fflush (stdout) == 0 ? 0 : 1;
}
