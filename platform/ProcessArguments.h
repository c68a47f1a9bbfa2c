// The process's own argument area: the bytes of the argv that main() received.
// The system shows that area to every local user for the process's whole life
// (ps, /proc/PID/cmdline), so a password given on the command line stands there
// unless the process overwrites it itself; a copy of the arguments (the
// toolkit's, the option parser's) changes nothing there.
//
// Capture remembers where main's arguments lie before anything reorders the argv
// array (the GUI options are stripped from it) or copies it. Blank then
// overwrites text inside that area only: a pointer elsewhere (a copy, a test's
// own array) is left alone, so callers may pass whatever argv they were given.
// The remaining window is the time before the options are read.
//
// Start-up only: Capture and Blank are called on the main thread before any
// other thread starts; no locks.
#pragma once

class ProcessArguments
{
public:
    // Remembers argv[0] to argv[argc - 1] as main() received them.
    static void Capture(int argc, char** argv);
    // Overwrites each byte from text up to the end of its argument with 'x', the
    // argument's length kept, when text lies inside a captured argument. True
    // when it did (also for an empty rest).
    static bool Blank(const char* text);
    // Forgets the captured area.
    static void Release();
};
