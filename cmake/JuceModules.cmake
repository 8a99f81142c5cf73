# The framework's modules, compiled once into one static library.
#
# A JUCE module is an INTERFACE library that carries its sources: linking it PUBLIC into our library
# would compile it again into the application and again into the tests, and link it twice into one
# binary. So the modules are linked PRIVATE here, which compiles them exactly once, and their include
# folders and definitions are handed on to whoever links this library.

add_library (vandrel_juce STATIC)

target_link_libraries (vandrel_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
    PUBLIC
        juce::juce_recommended_config_flags
        # Debian builds the framework against the system's image and compression libraries.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        z)

target_compile_definitions (vandrel_juce
    PUBLIC
        # The application is a plain GUI app: no embedded browser, no web requests. Switching these
        # off keeps webkit and curl out of the build and the binary.
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_STANDALONE_APPLICATION=1
        # Debug builds would print the framework's version on standard error at every start, which
        # scripts reading our output do not expect.
        JUCE_DISABLE_JUCE_VERSION_PRINTING=1
        # The framework comes from Debian under the GPL v3, which lets an application leave out the
        # framework's logo that would otherwise cover a corner of the window for its first seconds.
        JUCE_DISPLAY_SPLASH_SCREEN=0
        # Assertions are written to the framework's logger, where the tests can catch them.
        $<$<CONFIG:Debug>:JUCE_LOG_ASSERTIONS=1>
    INTERFACE
        $<TARGET_PROPERTY:vandrel_juce,COMPILE_DEFINITIONS>)

# The framework's headers are someone else's code: seen as system headers, their warnings stay quiet
# while ours are errors.
target_include_directories (vandrel_juce SYSTEM
    INTERFACE
        $<TARGET_PROPERTY:vandrel_juce,INCLUDE_DIRECTORIES>)

set_target_properties (vandrel_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Warnings as errors, on our own sources only.
function (vandrel_strict_warnings target)
    target_compile_options (${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Werror)
endfunction()
