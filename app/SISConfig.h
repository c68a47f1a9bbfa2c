// SISConfig: the bridge configuration. Creates the extraction task (an ExpEngine,
// never deleted) and wires its signals to the log and the message writer, registers
// the program's "global" parameters and the command requirements, and owns the one
// pass from the process arguments to the exit code (processCommandLine).
#pragma once

#include "AppBase.h"

class ExpEngine;

class SISConfig : public AppBase
{
    Q_OBJECT

public:
    SISConfig();
    ~SISConfig() override;

    // Parses, checks and dispatches the command line; returns the exit code.
    int processCommandLine(int argc, char** argv);

    // The extraction task, created once by the constructor.
    ExpEngine* createTask();
    ExpEngine* extractionTask() const { return task; }

    void cleanUp() override;
    AppParam* addParam(const QString& group, const QString& key, const QString& name, const QString& type,
                       const QString& help, const QString& defaultValue) override;
    void registerParams() override;

    int commandRun(int extractFlags) override;
    int loadListValues(const QString& paramKey) override;
    int loadBridgeList(const QString& paramKey) override;
    int loadDistrictList(const QString& paramKey) override;
    int loadSchoolList(const QString& paramKey) override;
    int loadYearList(const QString& paramKey) override;
    int validateRun(int n) override;

protected:
    // The run set-up before the run handler: the log file in the log folder (or the
    // documents folder), "finished.tmp" removed, "logSchema", "ZazozaDtatus.tmp",
    // the log header, and the "extract" style's console switch-off.
    void prepareRun(const QString& folder, const QString& logStyleValue);
    // Takes the output folder for this run (folderLock); false, with an error
    // record on standard error, when another run holds it.
    bool lockOutputFolder(const QString& folder);
    // Usage text on standard error.
    void writeUsage(const QString& programName);
    // The base name of the run's log file: short name, "-", school number, with every
    // character outside the file-name-safe set replaced by "_".
    QString logBaseName();
    // Whether every character of text survives the program's 8-bit text.
    static bool carriedBy8BitText(const QString& text);
    // Where "defaults" writes its status files: the folder of the file that "path"
    // names (or "path" itself when it is a folder); empty for an empty path.
    static QString defaultsStatusFolder(const QString& path);

    ExpEngine* task;   // never deleted
};
