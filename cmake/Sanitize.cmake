# The sanitized build: AddressSanitizer (with its leak checker) and UndefinedBehaviorSanitizer on
# everything that is compiled, the framework's modules, our library, the application and the tests,
# so that the end-to-end tests run a sanitized application too. It needs clang (libFuzzer comes with
# it), and is meant for a build tree of its own:
#
#     cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVANDREL_SANITIZE=ON \
#           -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
#
# A report fails the program that makes it: ASan and LSan end it with an error, and UBSan is told to
# halt on its first report (by the defaults in sanitize/Defaults.cpp, which every sanitized program
# carries, so that it holds for ctest, for the application that the tests start and for a run by hand).
# UBSan's checks stay recoverable only so that its suppression file can work; halt_on_error makes the
# first report that is not suppressed final.

option (VANDREL_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer (clang)" OFF)

if (VANDREL_SANITIZE)
    if (NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message (FATAL_ERROR "VANDREL_SANITIZE needs clang (set CMAKE_C_COMPILER=clang-14 and CMAKE_CXX_COMPILER=clang++-14)")
    endif()

    set (vandrel_sanitizers -fsanitize=address,undefined)
    add_compile_options (${vandrel_sanitizers} -fno-omit-frame-pointer -fno-optimize-sibling-calls)
    add_link_options (${vandrel_sanitizers})

    # Suppressions name functions, so reports must be symbolised: the symboliser of the same LLVM.
    get_filename_component (vandrel_llvm_bin "${CMAKE_CXX_COMPILER}" REALPATH)
    get_filename_component (vandrel_llvm_bin "${vandrel_llvm_bin}" DIRECTORY)
    find_program (VANDREL_SYMBOLIZER NAMES llvm-symbolizer HINTS "${vandrel_llvm_bin}" REQUIRED NO_DEFAULT_PATH)

    # The sanitizers' default options and the project's suppression files, compiled into each program.
    add_library (vandrel_sanitizer_defaults OBJECT sanitize/Defaults.cpp)
    target_compile_definitions (vandrel_sanitizer_defaults PRIVATE
        VANDREL_SANITIZE_FOLDER="${CMAKE_CURRENT_SOURCE_DIR}/sanitize"
        VANDREL_SYMBOLIZER="${VANDREL_SYMBOLIZER}")
endif()

# Gives a program the sanitizers' defaults, in the sanitized build; does nothing in any other.
function (vandrel_sanitized_program target)
    if (VANDREL_SANITIZE)
        target_sources (${target} PRIVATE $<TARGET_OBJECTS:vandrel_sanitizer_defaults>)
    endif()
endfunction()

# Proof that the sanitized build is armed: a leak, a heap overflow and an undefined overflow must each
# be reported, and end the program with an error, under the same defaults as every other program.
function (vandrel_sanitizer_canaries)
    if (NOT VANDREL_SANITIZE)
        return()
    endif()

    add_executable (vandrel_sanitizer_canary sanitize/Canary.cpp)
    vandrel_strict_warnings (vandrel_sanitizer_canary)
    vandrel_sanitized_program (vandrel_sanitizer_canary)

    foreach (case IN ITEMS "leak|ERROR: LeakSanitizer: detected memory leaks"
                           "overflow|ERROR: AddressSanitizer: heap-buffer-overflow"
                           "undefined|runtime error: signed integer overflow")
        string (REPLACE "|" ";" parts "${case}")
        list (GET parts 0 what)
        list (GET parts 1 report)
        add_test (NAME SanitizerCatches.${what}
            COMMAND /bin/sh -c "out=$(\"$0\" \"$1\" 2>&1); code=$?; echo \"$out\"; [ $code -ne 0 ] && echo \"$out\" | grep -qF \"$2\" && ! echo \"$out\" | grep -q 'went on'"
                    $<TARGET_FILE:vandrel_sanitizer_canary> ${what} ${report})
    endforeach()
endfunction()
