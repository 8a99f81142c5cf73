// The sanitizers' default options, compiled into every program of the sanitized build (see
// cmake/Sanitize.cmake): the test programs, the application that the end-to-end tests start, and the
// fuzz target. Options given in ASAN_OPTIONS, LSAN_OPTIONS or UBSAN_OPTIONS are read after these and
// win over them, so a run by hand can still change anything.
//
// The suppression files beside this one are the project's own; each entry names one function of the
// framework or of a system library, with the reason it is not ours.

#define VANDREL_SUPPRESSIONS(name) ":suppressions=" VANDREL_SANITIZE_FOLDER "/" name
#define VANDREL_COMMON ":symbolize=1:external_symbolizer_path=" VANDREL_SYMBOLIZER

extern "C"
{
    // Leaks are checked at every exit (the leak checker stays on); the order in which statics are made
    // is checked too, and string functions check their whole argument, not just what they read.
    const char* __asan_default_options()
    {
        return "detect_leaks=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1"
               ":detect_stack_use_after_return=1" VANDREL_COMMON;
    }

    const char* __lsan_default_options()
    {
        return "print_suppressions=0" VANDREL_SUPPRESSIONS ("lsan.supp");
    }

    // The first report ends the program with an error, and says where it came from.
    const char* __ubsan_default_options()
    {
        return "halt_on_error=1:print_stacktrace=1" VANDREL_COMMON VANDREL_SUPPRESSIONS ("ubsan.supp");
    }
}
