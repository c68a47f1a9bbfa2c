// What a power cut may leave of an output folder, replayed from a run's system
// calls (a SyscallRecord).
//
// After a cut, data that was flushed (fsync or fdatasync on a descriptor of the
// file) and folder entries that were flushed (fsync of the folder after the
// create, rename, link, unlink or mkdir) are certain to survive; any other change
// may survive or not, each on its own. The model keeps, for every file below the
// folder, whether its content is flushed, and for every folder its entries as last
// flushed and every binding made since. A change counts once its call returned.
//
// After each call (each possible cut) it checks what the run has so far vouched
// for, "happened" read as "may survive" and "flushed" as "certain to survive":
//   a  no final name (a table, the main file, an update file, SchoolConfig.xml, a
//      photo, a status file) that may survive points at content not flushed;
//   b  once the cache's last commit may survive (its rollback journal unlinked for
//      the last time), the run's update file is certain, name and content;
//   c  once the new SchoolConfig.xml may survive, so are the update file and the
//      cache's last commit (the journal's removal and the database's content);
//   d  once a status file saying Succeeded may survive, every table, the main file
//      and every photo the run named are certain, whole;
//   e  the old status files' removal at the start is certain before any import
//      file's new name may survive;
//   f  a folder the run made is certain in its parent before anything in it is
//      vouched for.
// The first breach of each rule is reported, with the record's line and the path.
// One thread; no locks.
#pragma once

#include <string>
#include <vector>

#include "SyscallRecord.h"

namespace powercut {

// An output folder as it stood before a run, taken as settled on the disk.
struct FolderSnapshot {
    bool exists = false;
    std::vector<std::pair<std::string, bool>> entries;  // path relative to the folder, is a folder
};
FolderSnapshot TakeSnapshot(const std::string& folder);

struct Violation {
    char rule = '?';
    size_t line = 0;   // the record's line after which a cut breaks the rule
    std::string path;  // the file or folder at fault
    std::string what;
    std::string call;  // the call on that line
};

struct DurabilityReport {
    std::vector<Violation> violations;  // the first breach of each rule, by line
    std::vector<std::string> errors;    // calls the model cannot follow
    // Where the record shows what the rules look for (0: nowhere), so that a test
    // can tell a clean report from an empty check.
    size_t updateNamed = 0;     // the update file got its name
    size_t cacheCommitted = 0;  // the cache's last commit
    size_t configNamed = 0;     // the new SchoolConfig.xml got its name
    size_t succeeded = 0;       // a status file saying Succeeded got its name
    size_t foldersMade = 0;     // folders the run made
    size_t importsNamed = 0;    // import files the run named
};

// Replays a record of one run on folder (absolute) from what was there before.
DurabilityReport CheckDurability(const SyscallRecord& record, const std::string& folder,
                                 const FolderSnapshot& before);

// One line per violation and error, for a failure message.
std::string Describe(const DurabilityReport& report);

}  // namespace powercut
