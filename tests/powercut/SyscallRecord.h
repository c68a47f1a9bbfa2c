// strace's record of a run (strace -f -y -qq -s N -o FILE), read into calls: each
// with its thread, its arguments as printed, its result and the absolute paths it
// names. A call that another thread interrupted ("<unfinished ...>") is joined with
// its "resumed" half and counts where it returned, since only then is its effect
// certain. A line that names the watched folder and cannot be read is an error,
// so that a record the reader does not understand fails a test instead of passing
// unchecked. One thread; no locks.
#pragma once

#include <string>
#include <vector>

namespace powercut {

struct TracedCall {
    size_t line = 0;  // line of the record where the call returned (1-based)
    int tid = 0;
    std::string name;               // "openat", "rename", ...
    std::vector<std::string> args;  // top-level arguments as printed
    bool returned = false;          // false for "= ?": the thread died inside the call
    long long value = 0;            // the return value; -1 on failure
    std::string error;              // "ENOENT" and the like on failure
    std::string valuePath;          // the path strace gives with a returned descriptor
    // The absolute paths the call names, in argument order: the file opened, the
    // old and the new name, or the file behind a descriptor argument. Empty where
    // a path cannot be told (a relative path before the working folder is known).
    std::vector<std::string> paths;
    // Every string argument unquoted and every descriptor's path, as printed
    // (not normalized): what strace -P compares a path with.
    std::vector<std::string> rawPaths;
    std::string text;  // the call as printed, for messages
};

struct SyscallRecord {
    std::vector<TracedCall> calls;
    std::vector<std::string> errors;  // lines about the watched folder that could not be read
    int mainTid = 0;                  // the thread strace started
};

// Reads a record; watched is the folder whose lines must all be understood.
SyscallRecord ReadSyscallRecord(const std::string& text, const std::string& watched);

// Undoes strace's quoting of a string argument ("a\tb\303\251", with or without
// the trailing "..." of a cut string). False when printed is not a string.
bool Unquote(const std::string& printed, std::string* text);

// A descriptor as strace -y prints it, "5</path>" or "AT_FDCWD</path>" (fd -100).
bool ParseDescriptor(const std::string& printed, int* fd, std::string* path);

// "/a/./b//c/../d" as "/a/b/d".
std::string NormalPath(const std::string& path);

// True when path is folder or lies below it.
bool Within(const std::string& path, const std::string& folder);

}  // namespace powercut
