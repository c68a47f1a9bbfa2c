// What the reliability tests share: the sample SIS, runs of the bridge as child
// processes (this test program started as the bridge, see ReliabilityMain.cpp),
// the output folder's contents, and the checks that follow a run that failed, was
// killed or ran out of disk.
//
// Every test starts from the same two folders: "base", the output of a full run on
// the reference date, and "reference", base after a full run on the next day with
// some attendance changed in the SIS in between (a run that never failed). A test
// copies base, makes a run go wrong in the copy, checks what it left, runs once
// more cleanly and compares the result with the reference.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace reliability {

// The day the sample SIS is made for; the base run runs on it, the later runs on
// the day after.
extern const char* const kReferenceDate;   // "2026-03-10"
extern const char* const kBaseNow;         // the base run's clock
extern const char* const kFailingNow;      // the clock of a run made to go wrong
extern const char* const kCleanNow;        // the reference run and every clean run after a failure

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

struct RunOptions {
    std::string now = kCleanNow;
    std::string fault;         // KORVATH_FAULT, empty for none
    int killAtLine = 0;        // SIGKILL once this many lines of standard output came; 0 never
    int timeoutSeconds = 600;  // a run that takes longer is killed and counts as hung
    long long fileSizeLimit = 0;  // bytes: the system refuses to let any file of the run grow
                                  // past them (EFBIG, as a full device refuses); 0 no limit
    std::string pause;         // KORVATH_TEST_PAUSE ("open:DIR", "export:DIR"), empty for none
};

struct RunResult {
    int exitCode = -1;   // -1 when killed
    bool killed = false;
    bool hung = false;
    int lines = 0;       // lines of standard output read
    std::string out;
    std::string err;
    std::map<std::string, long long> counts;  // ODBC calls by kind, with KORVATH_FAULT set
    bool fired = false;
};

// The command line of a full run into folder (the log into a folder beside it,
// or into logFolder).
std::vector<std::string> RunArguments(const std::string& folder, const std::string& logFolder = std::string());
// The data source, user and password that RunArguments gives from then on
// (at first those of the sample SIS on SQLite: SampleSIS, sample, sample).
void UseSisLogin(const std::string& dsn, const std::string& user, const std::string& password);

// Runs the bridge with args; waits for it (or kills it, see RunOptions).
RunResult RunBridge(const std::vector<std::string>& args, const RunOptions& options);
// Waits up to seconds for a file to exist; false when it did not come.
bool WaitForFile(const std::string& path, int seconds);

// The files of an output folder that a run writes for the host, by path relative
// to the folder, with their bytes: the import files, the update files, photos and
// SchoolConfig.xml; temporary names are listed too. Not in it: the run-status
// files, the log copy and the attendance cache (see CacheRows).
using Files = std::map<std::string, std::string>;
Files OutputFiles(const std::string& folder);
// The same with every time of day (hh:mm:ss) and 14-digit time stamp in the text
// files replaced by a mark: two runs on one day then compare equal.
Files WithoutTimes(const Files& files);

// The rows of the attendance cache as "table|stdkey|attdate|key|header|oldcode|newcode"
// (NULL as "~"), in key order; empty when there is no cache.
std::vector<std::string> CacheRows(const std::string& folder);
// The generation of the cache's record (CACHE_RECORD); -1 when there is none.
long long CacheGeneration(const std::string& folder);

void CopyFolder(const std::string& from, const std::string& to);

// Every file below folder with its bytes, the attendance cache included; the
// status files and log copies aside, which every run writes anew (a run that
// fails writes them too).
Files AllFiles(const std::string& folder);
// The text of every log file in folder.
std::string LogText(const std::string& folder);
// The arguments with --district and --school replaced.
std::vector<std::string> WithSchool(std::vector<std::string> args, const std::string& district,
                                    const std::string& school);

// The two starting points, made once per test program run.
class ReliabilityTest : public ::testing::Test {
public:
    // The test program run's scratch folder, ending in "/".
    static std::string& ScratchFolder();
    // Runs sql on the sample SIS on SQLite (the test program run's own copy).
    static void ChangeSampleSis(const std::string& sql);

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // A fresh copy of base, in the test's own scratch folder, ending in "/".
    std::string CopyOfBase(const std::string& name);

    // After a run that did not finish (failed, killed, out of disk) in folder:
    // nothing half-written under a final name, SchoolConfig.xml as base had it
    // (or, when the run got that far, as the reference has it), no cached row
    // marked as exported that no complete update file carries.
    void ExpectNothingLostOrHalfWritten(const std::string& folder);
    // The run-status files say the run failed.
    void ExpectFailureReported(const std::string& folder, const RunResult& result);
    // The update file the reference run wrote, times marked.
    static std::string ReferenceUpdateFile();
    // One clean run in folder, then the folder holds what the reference holds.
    void ExpectCleanRunRecovers(const std::string& folder);
    // The folder holds what the reference holds (times aside; the host gets the
    // same attendance changes, in one update file or in two).
    void ExpectSameAsReference(const std::string& folder);

    static std::string scratch;   // ends in "/"
    static std::string base;      // the base folder
    static std::string reference; // the reference folder
    static Files baseFiles;
    static Files referenceFiles;
    static std::vector<std::string> baseCache;
    static std::vector<std::string> referenceCache;
    static RunResult referenceRun; // with the ODBC calls counted
    static bool ready;
    bool allowMissingStatus = false;  // the full-disk test: no room for them
};

}  // namespace reliability
