// What the power-cut tests share: the sequence of runs they cut into, a scratch
// folder with the sample SIS, runs of the real program (under strace when asked)
// with a frozen clock, and the host's view of an output folder.
//
// The sequence, on the sample SIS made for 10 March 2026 (the SIS changes before
// a run are applied just before it):
//   1. a first full run into a new folder;
//   2. a second full run the next day, after codes of the last week changed, rows
//      were deleted and rows for the new day came in;
//   3. an attendance run (--att) that afternoon, after more codes changed, one row
//      was deleted and rows were added;
//   4. the attendance run of the day after, with nothing changed: the run that
//      would send again whatever an earlier run lost.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "blackbox/BridgeRunner.h"

namespace powercut {

struct ScenarioRun {
    const char* label;      // for messages and test names
    const char* now;        // the frozen clock
    bool attendanceOnly;    // --att
    const char* sisChange;  // SQL applied to the SIS before the run; empty for none
};
const std::vector<ScenarioRun>& Scenario();

// The strace options of a record of every call the durability model follows,
// and of the calls in more (a strace syscall set, "%stat,getdents64"): what a
// test that fails a read picks its call from.
std::vector<std::string> RecordOptions(const std::string& recordFile, const std::string& more = std::string());
// Where strace is; empty when it is not installed.
std::string StracePath();

// A scratch folder (removed with it) holding the sample SIS.
class Workbench {
public:
    Workbench();
    ~Workbench();
    Workbench(const Workbench&) = delete;
    Workbench& operator=(const Workbench&) = delete;

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // False (with the reason) when the sample could not be made.
    bool Ready(std::string* why) const;

    void ChangeSis(const std::string& sql, std::string* error);

    // Runs the bridge as run says into folder, its log into logs. With tracer
    // (strace and its options) the bridge runs under it.
    BridgeResult Run(const ScenarioRun& run, const std::string& folder, const std::string& logs,
                     const std::vector<std::string>& tracer = {}) const;

private:
    std::string dir_;
    std::string failure_;
};

// The host's view of an output folder: every "Update*.GRU" file in name order,
// each data line's code replacing the last one seen for its key (the table, the
// student, the date and the period as the file's columns give them), an empty
// code deleting it.
using HostView = std::map<std::string, std::string>;
HostView ReadHostView(const std::string& folder, std::string* error);
// What the host lost, was given and got wrong in actual against expected.
std::string DescribeDifference(const HostView& expected, const HostView& actual);

// The files a finished run vouches for, by path relative to folder: the tables,
// Korvath.GRX, the update files and the photos, with times in text marked.
std::map<std::string, std::string> VouchedFiles(const std::string& folder);

std::string ReadText(const std::string& path);
// Copies a folder with everything in it (cp -a); false when it failed.
bool CopyTree(const std::string& from, const std::string& to);

}  // namespace powercut
