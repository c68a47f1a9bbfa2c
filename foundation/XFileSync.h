// Flushing to the disk what the program vouches for.
//
// A write, a rename or a link only reaches the system's memory; the disk gets it
// seconds or minutes later. After a power cut, a kernel crash or a reset of the
// virtual machine, a file renamed into place can be there with none of its bytes,
// and a name can be back that the program had removed. So the host could import
// an empty table, and the attendance cache could record an update that no file
// on the disk carries. Everything the run names for the host or records as done
// is therefore flushed first: the file's data before it gets its name, the
// folder after the name was given, removed or a folder made in it.
//
// A file that cannot be flushed is the caller's failure, as a write that failed,
// and so is a folder whose flush fails where a promise stands on it (EIO, no
// descriptor left): the name just given or removed may not outlive a cut. A
// folder that cannot be flushed here at all (a file system that answers EINVAL,
// a folder the process may not open) fails nothing: it is handed to the report
// set with SetFolderReport, once per folder, and the run goes on. Where no
// promise stands on a folder's flush (a folder made, a status file removed),
// every failure only goes to the report.
//
// Stateless apart from the report and the test fault. The calls may come from
// any thread; the report is set once, before any.
#pragma once

#include <string>

class XFileSync {
public:
    // What hears of a folder that could not be flushed: the folder (a system
    // path) and the system's reason (errno).
    using FolderReport = void (*)(const std::string& folder, int error);

    // Flushes the data of an open file; 0, or the errno of the flush that failed.
    static int Data(int fd);
    // Opens the regular file at a system path (never through a link) and
    // flushes its data; 0, or the errno of the open or the flush.
    static int File(const std::string& path);
    // Sets the disk to work on the data of the file at a system path without
    // waiting for it; a later File() then waits less. Nothing is reported: the
    // flush that follows reports what fails.
    static void StartFile(const std::string& path);
    // Flushes a folder's entries (a system path, with or without a trailing
    // "/"). 0 when they are on the disk, or when the folder cannot be flushed
    // here at all (reported); else the errno of the open or the flush.
    static int Folder(const std::string& path);
    // Flushes the folder that holds path (a file or a folder), as Folder.
    static int FolderOf(const std::string& path);
    // Flushes a folder no promise stands on: every failure goes to the report.
    static void FolderOrReport(const std::string& path);
    static void FolderOfOrReport(const std::string& path);
    // Makes the folder at a system path with the folders above it, flushing
    // the parent of each one made, so that the folder is still there after a
    // cut. 0 when the folder is there (made or not), else the errno of the
    // step that failed.
    static int MakeFolders(const std::string& path);

    static void SetFolderReport(FolderReport report);

    // For tests only: the next flush of a file's data, or of a folder, fails
    // with error (an errno value), as a disk may refuse it.
    static void FailNextData(int error);
    static void FailNextFolder(int error);
};
