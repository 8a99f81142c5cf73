#pragma once

/** The signal handling of the command-line modes ("--status", "--snapshot"), which print and quit.

    Part of the POSIX layer: plain signal numbers, nothing of windows.
*/
namespace ovra::signals
{

/** Sets the handling that a program that prints and quits needs, over what the framework set up:
    - SIGPIPE is ignored, so that a reader that goes away (`| head -1`, `| true`) makes a write fail
      with EPIPE, which the mode tells as any failed write, instead of ending the process before the
      images are written or a word is said;
    - SIGINT (Ctrl-C) gets its default back, so that it ends the process as SIGTERM does, unless the
      process was started with it ignored (ignoredAtStart), in which case it is ignored again. The
      framework's own handler only sets a flag that nothing in these modes reads.
    While a snapshot's temporary file exists, GuardedTemporaryFile takes SIGINT over from this default
    and gives it back.

    Call it once, on the message thread, at the start of a command-line mode, never for a window start:
    the processes that the framework starts from a window would inherit an ignored SIGPIPE.
*/
void forCommandLine();

} // namespace ovra::signals
