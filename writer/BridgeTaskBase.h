// BridgeTaskBase: the base of every bridge task, below AppTaskBase in the task
// chain (AppTaskBase <- BridgeTaskBase <- GRXWriter <- the data-access classes
// <- the extraction engine).
//
// It holds what every stage of an extraction shares: the run's parameters, the
// output (GRX) folder, the dates the previous run recorded, the school's
// identity texts and the SchoolConfig.xml settings. It gives the classes below
// it their log calls (PutLog, LogAndThrow, PutJobText), computes the progress
// total and owns Execute, the wrapper through which the "run" command starts an
// extraction and which turns every failure into a logged message and false.
//
// Owns its settings records only; the run parameters and the update file are
// borrowed. One thread; every signal reaches its slot before the call returns.
#pragma once

#include <QString>

#include "AppTaskBase.h"
#include "SchoolConfigSetting.h"
#include "XDate.h"
#include "XDateTime.h"
#include "XFileSpec.h"
#include "XString.h"
#include "XVector.h"

class XTextFile;

class BridgeTaskBase : public AppTaskBase {
    Q_OBJECT

public:
    BridgeTaskBase();
    ~BridgeTaskBase() override;

    // Runs one extraction: sets the GRX folder from "path", reads the recorded
    // update dates, starts the progress and calls Run. Never throws; false on
    // any failure, with the reason logged.
    virtual bool Execute(ParamMap params, int flags);
    // Called by Execute after a run that failed: drops what the run left
    // unfinished (the writer: the update file under its temporary name).
    virtual void AbandonRun() {}

    int ProgressSize(int flags) override;
    bool LoadList(void* list, const QString& paramKey, const ParamMap& params, int flags) override;

    // Level 5 also writes an "inc_progress" record, level 6 a "warn_progress".
    void PutLog(int level, const XString& message, const XString& method = XString());
    // PutLog, then throws XException(message, 0).
    [[noreturn]] void LogAndThrow(int level, const XString& message, const XString& method = XString());
    // Names the step that starts now: an "inc_progress" record and a level-7 line.
    void PutJobText(const XString& text);

    // Makes the folder (and its parents) and keeps it as the GRX folder; on
    // failure logs, writes a "file" error record and returns false.
    bool SetGRXFolder(QString path);
    const XFileSpec& GetGRXFolder() const { return grxFolder; }

    // The progress total of a run (see ProgressSize for where the counts come from).
    int CalculateProgressSize(int flags, int setup, int lookups, int import, int daily, int period,
                              XFileSpec folder);

    // The local date and time of every time stamp of the writer (read through
    // XClock, which tests can fix).
    static XDateTime Now();
    static XDate Today();

protected:
    // The update date SchoolConfig.xml records. One after today is no update
    // that happened: it would start the attendance windows in the future and
    // every later run would send nothing, so today stands in for it, with a
    // level-4 warning quoting the recorded date. A recorded text that is no
    // date gives the null date, with a level-4 warning quoting it. Read once
    // a run (Execute), so each warning is logged once.
    XDate ReadUpdateDateUpToToday();
    // The overlap in days SchoolConfig.xml records, as the setting's text:
    // "14" when none is recorded, and "14" with a level-4 warning quoting the
    // recorded text when that is no whole number of days from 0 to 366.
    XString ReadOverlapInDaysOrDefault();

    ParamMap* runParams;        // Execute's own copy while it runs; null otherwise
    int runFlags = 0;           // Execute's flags while it runs; 0 otherwise
    XFileSpec grxFolder;        // the run's output folder; empty until SetGRXFolder succeeds
    XTextFile* updateFile;      // the open update file while an update is written; not owned
    XDate inactiveCutoff;       // set by the engine from "inactivedate"
    XDate updateDate;           // recorded update date; see SchoolConfig.xml
    XDateTime updateDateTime;   // recorded update date and time
    // The settings written to and compared with SchoolConfig.xml, sorted by
    // element name; the records are owned, at most one per element.
    XVector<SchoolConfigSetting> configSettings;
    XString sisName;            // never assigned in this system
    XString schoolNumber;       // set by the engine from "school"
    XString district;           // set by the engine from "district"
    XString schoolYear;         // never assigned in this system
    XDateTime exportDate;       // stamped when a pragma block or a log time stamp is made
};
