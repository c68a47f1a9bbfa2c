// What others may leave in the output and log folders, or hand the program as
// names: FIFOs and symbolic links planted at the names the program uses, a folder
// it may not write, files it keeps or reads, paths and values its file names cannot
// carry. The program must end, tell its caller what went wrong, and never write
// through a link, wait on a FIFO or leave a failed run looking like a success.
#include <gtest/gtest.h>

#include "BridgeRunner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const std::string kNow = "2013-09-09 13:05:09";
const std::string kEmptyProgress = "start_progress\t0\nend_progress\n";
const std::string kStatusFile = "Data ExtractorStatus.tmp";
const std::string kMarker = "finished_bridge.tmp";
const std::string kRunning = "ZazozaDtatus.tmp";
const std::string kTodaysLog = "Korvath-9-2013-09-09.log";

// A run of school 9 into folder; validate mode unless validate is empty.
std::vector<std::string> runArgs(const std::string& folder, const std::string& validate = "0")
{
    std::vector<std::string> args = {"run", "--path=" + folder, "--dsn=NoSuchSource", "--user=U", "--pwd=P",
                                     "--district=1", "--school=9"};
    if (!validate.empty())
        args.push_back("--validate=" + validate);
    return args;
}

void makeFolder(const std::string& path) { std::system(("mkdir -p '" + path + "'").c_str()); }

bool isRegular(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// FIFOs at the status-file names, at SchoolConfig.xml, at today's log and at the
// file "defaults" is told to read: the program neither hangs nor reads them. Status
// files replace them, the log goes to the documents folder, the extraction fails
// with a clear log line, and the finished marker appears.
TEST(HostileFiles, PlantedFifosNeverHangTheProgram)
{
    BridgeRunner bridge;
    bridge.fakeTime(kNow).timeLimit(20);
    const std::string out = bridge.path("out");
    makeFolder(out);
    for (const std::string& name : {kStatusFile, kMarker, kRunning, std::string("finished.tmp"),
                                    std::string("SchoolConfig.xml"), kTodaysLog})
        ASSERT_EQ(::mkfifo((out + "/" + name).c_str(), 0600), 0) << name;

    const BridgeResult r = bridge.run(runArgs(out, ""));
    ASSERT_FALSE(r.timedOut) << "the run hung on a FIFO";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.out, "\tNot a regular file: " + out + "/SchoolConfig.xml\n")) << r.out;
    EXPECT_TRUE(contains(r.err, "error\tLog File Error\tCould not write to: " + out + "/" + kTodaysLog +
                                    " (Not a regular file). Will now write to: " +
                                    bridge.path("Documents/" + kTodaysLog) + "\n"))
        << r.err;
    EXPECT_TRUE(fileExists(bridge.path("Documents/" + kTodaysLog)));
    ASSERT_TRUE(isRegular(out + "/" + kStatusFile));
    EXPECT_EQ(readFileBytes(out + "/" + kStatusFile), "2013/09/09 13:05:09\tFailed\tFailed on extraction.\r\n");
    ASSERT_TRUE(isRegular(out + "/" + kMarker));
    EXPECT_EQ(readFileBytes(out + "/" + kMarker), "finished\r\n");
    ASSERT_TRUE(isRegular(out + "/" + kRunning));
    EXPECT_EQ(readFileBytes(out + "/" + kRunning), "2013/09/09 13:05:09\tExtract Running\r\n");

    const std::string hostFile = bridge.path("host/VwConfig.xml");
    makeFolder(bridge.path("host"));
    ASSERT_EQ(::mkfifo(hostFile.c_str(), 0600), 0);
    const BridgeResult d = bridge.run({"defaults", "--path=" + hostFile});
    ASSERT_FALSE(d.timedOut) << "defaults hung on a FIFO";
    EXPECT_EQ(d.exitCode, 1);
    EXPECT_TRUE(contains(d.out, "\tNot a regular file: " + hostFile + "\n")) << d.out;
    EXPECT_TRUE(contains(d.out, "\tCould not open: " + hostFile + " (Not a regular file)\n")) << d.out;
}

// Symbolic links at the status-file names and at today's log name point at files
// elsewhere: none of those files is written, the status files become files of their
// own, and the log is refused there and kept in the documents folder.
TEST(HostileFiles, PlantedLinksAreNeverWrittenThrough)
{
    BridgeRunner bridge;
    bridge.fakeTime(kNow);
    const std::string out = bridge.path("out");
    makeFolder(out);
    makeFolder(bridge.path("elsewhere"));
    const std::vector<std::string> names = {kStatusFile, kMarker, kRunning, kTodaysLog};
    for (const std::string& name : names) {
        const std::string victim = bridge.path("elsewhere/" + name);
        writeFileBytes(victim, "not the program's");
        ASSERT_EQ(::symlink(victim.c_str(), (out + "/" + name).c_str()), 0) << name;
    }
    // A link to a file that does not exist yet is not followed either.
    ASSERT_EQ(::unlink((out + "/" + kMarker).c_str()), 0);
    ASSERT_EQ(::symlink(bridge.path("elsewhere/new").c_str(), (out + "/" + kMarker).c_str()), 0);

    const BridgeResult r = bridge.run(runArgs(out));
    EXPECT_EQ(r.exitCode, 0);
    for (const std::string& name : {kStatusFile, kRunning, kTodaysLog})
        EXPECT_EQ(readFileBytes(bridge.path("elsewhere/" + name)), "not the program's") << name;
    EXPECT_FALSE(fileExists(bridge.path("elsewhere/new")));
    EXPECT_TRUE(isRegular(out + "/" + kStatusFile));
    EXPECT_EQ(readFileBytes(out + "/" + kStatusFile), "2013/09/09 13:05:09\tSucceeded\tSucceeded\r\n");
    EXPECT_TRUE(isRegular(out + "/" + kMarker));
    EXPECT_TRUE(isRegular(out + "/" + kRunning));
    EXPECT_TRUE(contains(r.err, "error\tLog File Error\t")) << r.err;
    EXPECT_TRUE(isRegular(bridge.path("Documents/" + kTodaysLog)));
}

// An output folder the program may not write, with the status files of a run that
// succeeded: where the old status file can still be rewritten, the failed run
// rewrites it to say "Failed"; where nothing can be written, "error" records tell
// the caller that the status files it finds are not this run's.
TEST(HostileFiles, AReadOnlyOutputFolderNeverShowsAFailedRunAsSucceeded)
{
    for (bool filesWritable : {true, false}) {
        SCOPED_TRACE(filesWritable ? "old status files writable" : "old status files read-only");
        BridgeRunner bridge;
        bridge.fakeTime(kNow).unprivileged();
        const std::string out = bridge.path("out");
        ASSERT_EQ(bridge.run(runArgs(out)).exitCode, 0);
        ASSERT_EQ(readFileBytes(out + "/" + kStatusFile), "2013/09/09 13:05:09\tSucceeded\tSucceeded\r\n");
        if (filesWritable)
            bridge.handOver(out);
        else
            std::system(("chmod 444 '" + out + "'/*").c_str());
        ASSERT_EQ(::chmod(out.c_str(), 0555), 0);

        std::vector<std::string> args = runArgs(out, "1");   // validate mode 1: a failed run
        args.push_back("--logpath=" + bridge.path("logs"));
        const BridgeResult r = bridge.run(args);
        EXPECT_EQ(r.exitCode, 1);
        const std::string status = readFileBytes(out + "/" + kStatusFile);
        if (filesWritable) {
            EXPECT_EQ(status, "2013/09/09 13:05:09\tFailed\tFailed on extraction.\r\n");
            EXPECT_EQ(readFileBytes(out + "/" + kMarker), "finished\r\n");
            EXPECT_FALSE(contains(r.err, "Status File Error")) << r.err;
        } else {
            // Each names the system's reason: the folder takes no new file and the
            // old one may not be written. The run's own "running" file is one of them.
            EXPECT_EQ(r.err, "error\tStatus File Error\tCould not write: " + out +
                                 "/ZazozaDtatus.tmp (Permission denied)\n"
                                 "error\tStatus File Error\tCould not write: " + out + "/" + kStatusFile +
                                 " (Permission denied)\nerror\tStatus File Error\tCould not write: " + out + "/" +
                                 kMarker + " (Permission denied)\n");
        }
    }
}

// A log folder that cannot be made (its parent may not be written): the message
// gives the system's reason for the folder, not the missing file's.
TEST(HostileFiles, ALogFolderThatCannotBeMadeSaysWhy)
{
    BridgeRunner bridge;
    bridge.fakeTime(kNow).unprivileged();
    const std::string out = bridge.path("out");
    const std::string closed = bridge.path("closed");
    makeFolder(out);
    makeFolder(closed);
    bridge.handOver(out);
    ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);

    std::vector<std::string> args = runArgs(out);
    args.push_back("--logpath=" + closed + "/logs");
    const BridgeResult r = bridge.run(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "error\tLog File Error\tCould not write to: " + closed + "/logs/" + kTodaysLog +
                         " (Permission denied). Will now write to: " + bridge.path("Documents/" + kTodaysLog) + "\n");
    EXPECT_TRUE(isRegular(bridge.path("Documents/" + kTodaysLog)));
}

// Seven log files of the school dated after today: today's log is still kept (and
// counts as one of the seven); the oldest of the others goes.
TEST(HostileFiles, LogRotationNeverDeletesTheRunsOwnLog)
{
    BridgeRunner bridge;
    bridge.fakeTime(kNow);
    const std::string out = bridge.path("out");
    makeFolder(out);
    for (int day = 1; day <= 7; ++day)
        writeFileBytes(out + "/Korvath-9-2099-01-0" + std::to_string(day) + ".log", "later\r\n");

    const BridgeResult r = bridge.run(runArgs(out));
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_TRUE(fileExists(out + "/" + kTodaysLog));
    EXPECT_TRUE(contains(readFileBytes(out + "/" + kTodaysLog), "AppBase::LogHeader: Command: run\r\n"));
    EXPECT_FALSE(fileExists(out + "/Korvath-9-2099-01-01.log"));
    for (int day = 2; day <= 7; ++day)
        EXPECT_TRUE(fileExists(out + "/Korvath-9-2099-01-0" + std::to_string(day) + ".log")) << day;
}

// A folder name that the program's 8-bit text cannot carry (characters beyond
// Latin-1, bytes that are not UTF-8) would send files to a folder named with "?":
// refused with an "error" record before anything is written.
TEST(HostileFiles, PathsTheProgramCannotNameAreRefused)
{
    struct PathCase
    {
        std::string option;
        std::string name;
    };
    const std::vector<PathCase> cases = {
        {"path", "\xe6\x97\xa5\xe6\x9c\xac"},   // Japanese, in UTF-8
        {"path", "out\xff\xfe"},                // not UTF-8
        {"path", "out\xc2\x80"},                // U+0080: a Latin-1 control, another character in Windows-1252
        {"logpath", "logs\xe2\x82\xac"},        // the euro sign: not in Latin-1
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.option + "=" + c.name);
        BridgeRunner bridge;
        bridge.fakeTime(kNow);
        std::vector<std::string> args = runArgs(bridge.path(c.option == "path" ? c.name : "out"));
        if (c.option == "logpath")
            args.push_back("--logpath=" + bridge.path(c.name));
        const BridgeResult r = bridge.run(args);
        const std::string problem =
            "The value of --" + c.option + " holds characters that the program's file names cannot carry.";
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "log\tError        \t13:05:09\tSISConfig::processCommandLine\t" + problem + "\n" + kEmptyProgress);
        EXPECT_EQ(r.err, "error\tPath Error\t" + problem + "\n");
        std::string entries;
        for (const std::string& probe : {std::string("out"), std::string("logs"), c.name})
            if (fileExists(bridge.path(probe)))
                entries += probe + " ";
        EXPECT_EQ(entries, "");
    }
    // Latin-1 letters are carried: the run goes on.
    BridgeRunner bridge;
    bridge.fakeTime(kNow);
    const BridgeResult r = bridge.run(runArgs(bridge.path("Sch\xc3\xb6n")));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(fileExists(bridge.path("Sch\xc3\xb6n/" + kStatusFile)));
}

// "defaults" is given a file: its status files go into the folder holding the file,
// and no folder is made under the file's name.
TEST(HostileFiles, DefaultsWritesItsStatusFilesBesideTheNamedFile)
{
    BridgeRunner bridge;
    bridge.fakeTime(kNow);
    makeFolder(bridge.path("host"));
    const BridgeResult missing = bridge.run({"defaults", "--path=" + bridge.path("host/missing.xml")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(fileExists(bridge.path("host/missing.xml")));
    EXPECT_EQ(readFileBytes(bridge.path("host/" + kStatusFile)),
              "2013/09/09 13:05:09\tFailed\tFailed retrieving default settings.\r\n");

    writeFileBytes(bridge.path("host/VwConfig.xml"), "<VwSchoolConfFile><VwSchoolConf SchoolNumber=\"9\"/></VwSchoolConfFile>");
    const BridgeResult found = bridge.run({"defaults", "--path=" + bridge.path("host/VwConfig.xml")});
    EXPECT_EQ(found.exitCode, 0);
    EXPECT_TRUE(isRegular(bridge.path("host/VwConfig.xml")));
    EXPECT_EQ(readFileBytes(bridge.path("host/" + kStatusFile)), "2013/09/09 13:05:09\tSucceeded\tSucceeded\r\n");
    EXPECT_EQ(readFileBytes(bridge.path("host/" + kMarker)), "finished\r\n");
}

// A school value too long for a file name: no log can be opened anywhere. The run
// says so (the "error" record of the first attempt, a "warning" record for the
// second) and goes on.
TEST(HostileFiles, ARunWithoutAnyLogSaysSo)
{
    BridgeRunner bridge;
    bridge.fakeTime(kNow);
    const std::string out = bridge.path("out");
    const std::string school(300, '7');
    std::vector<std::string> args = runArgs(out);
    args.push_back("--school=" + school);
    const BridgeResult r = bridge.run(args);
    EXPECT_EQ(r.exitCode, 0);
    const std::string logName = "Korvath-" + school + "-2013-09-09.log";
    EXPECT_TRUE(contains(r.err, "error\tLog File Error\tCould not write to: " + out + "/" + logName +
                                    " (File name too long). Will now write to: " +
                                    bridge.path("Documents/" + logName) + "\n"))
        << r.err;
    EXPECT_TRUE(contains(r.out, "warning\tLog File Error\tCould not write to: " + bridge.path("Documents/" + logName) +
                                    " (File name too long). The run has no log file.\n"))
        << r.out;
    EXPECT_EQ(readFileBytes(out + "/" + kStatusFile), "2013/09/09 13:05:09\tSucceeded\tSucceeded\r\n");
}

// Host files nested deeper than any host writes them are refused before the
// document parser descends into them (which would run out of stack).
TEST(HostileFiles, ADeeplyNestedHostFileIsRefused)
{
    BridgeRunner bridge;
    bridge.fakeTime(kNow);
    const std::string host = bridge.path("VwConfig.xml");
    for (int depth : {30000, 257}) {
        SCOPED_TRACE(depth);
        std::string text = "<VwSchoolConfFile>";
        for (int i = 1; i < depth; ++i)
            text += "<a>";
        for (int i = 1; i < depth; ++i)
            text += "</a>";
        writeFileBytes(host, text + "</VwSchoolConfFile>");
        const BridgeResult r = bridge.run({"defaults", "--path=" + host});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "log\tError        \t13:05:09\tSISConfig::commandDefaults\tThe file is nested more than 256 "
                         "levels deep: " + host + "\n" + kEmptyProgress);
    }
    // At the limit the file is read as before.
    std::string text = "<VwSchoolConfFile>";
    for (int i = 1; i < 255; ++i)
        text += "<a>";
    text += "<VwSchoolConf SchoolNumber=\"9\"/>";
    for (int i = 1; i < 255; ++i)
        text += "</a>";
    writeFileBytes(host, text + "</VwSchoolConfFile>");
    EXPECT_EQ(bridge.run({"defaults", "--path=" + host}).out,
              "start_progress\t1\nstart_setting\nsetting\tdefault\tpath\t\nsetting\tconnection\tdsn\t\n"
              "setting\tconnection\tuser\t\nsetting\tconnection\tpwdencode\t\nsetting\tschool\tdistrict\t\n"
              "setting\tschool\tschool\t9\nend_setting\nend_progress\n");
}
