#include "BridgeTaskBase.h"

#include <QDir>
#include <QFile>

#include <system_error>

#include "SchoolConfigXml.h"
#include "ToXString.h"
#include "XException.h"
#include "XFileSync.h"

namespace {

const char* const kProgressMethod = "BridgeTaskBase::CalculateProgressSize";

}  // namespace

BridgeTaskBase::BridgeTaskBase()
    : runParams(nullptr), updateFile(nullptr), configSettings(5, CompareSchoolConfigSettings) {}

BridgeTaskBase::~BridgeTaskBase() { DeleteSchoolConfigSettings(&configSettings); }

bool BridgeTaskBase::Execute(ParamMap params, int flags) {
    PutLog(5, "Starting Execution...");
    bool result = false;
    try {
        runParams = &params;
        runFlags = flags;
        if (!SetGRXFolder(params.value("path"))) {
            runParams = nullptr;
            runFlags = 0;
            return false;
        }
        PutLog(7, XString("GRX Folder is: ") + grxFolder.GetPath());

        updateDate = ReadUpdateDateUpToToday();
        updateDateTime = ReadUpdateDateTime(grxFolder);
        if (updateDateTime.date > Today()) updateDateTime = Now();
        PutLog(7, XString("Update Date is: ") + updateDate.Format("MMM DD YYYY"));

        progressTotal = ProgressSize(flags);
        StartProgress(progressTotal);

        result = Run(params, flags);
        if (!result) PutLog(5, "Bridge execution failed, consult logs for more information.");
    } catch (XException& e) {
        PutLog(3, e.what());
        result = false;
    } catch (const std::exception& e) {
        // A failure of another kind (the ADO layer's own errors) keeps its text.
        PutLog(8, e.what());
        PutLog(3, "Execute failed for an unkown reason, please consult Halvane support.");
        result = false;
    } catch (...) {
        PutLog(3, "Execute failed for an unkown reason, please consult Halvane support.");
        result = false;
    }
    // What a failed run started and left unfinished goes with it.
    if (!result) AbandonRun();
    runParams = nullptr;
    runFlags = 0;
    return result;
}

int BridgeTaskBase::ProgressSize(int flags) {
    // The fields are declared period before daily; the calculation takes daily first.
    return CalculateProgressSize(flags, setupSteps, lookupTableSteps, importSteps,
                                 dailyAttendanceSteps, periodAttendanceSteps, grxFolder);
}

bool BridgeTaskBase::LoadList(void*, const QString&, const ParamMap&, int) {
    return NotSetUpYet("BridgeTaskBase::LoadList");
}

void BridgeTaskBase::PutLog(int level, const XString& message, const XString& method) {
    QString text = ToQString(message);
    if (level == 5)
        emit writeProgressIncrement(text);
    else if (level == 6)
        emit writeProgressWarning(text);
    emit writeLog(level, text, ToQString(method));
}

void BridgeTaskBase::LogAndThrow(int level, const XString& message, const XString& method) {
    PutLog(level, message, method);
    throw XException(message.CStr(), 0);
}

void BridgeTaskBase::PutJobText(const XString& text) {
    emit writeProgressIncrement(ToQString(text));
    PutLog(7, text, "BridgeTaskBase::PutJobText");
}

bool BridgeTaskBase::SetGRXFolder(QString path) {
    QDir dir(path);
    QString absolute = dir.absolutePath();
    // Made as QDir::mkpath makes it, but with the system's reason when it cannot
    // be, and flushed: the folder must outlive a power cut as its files will.
    std::error_code error;
    if (!path.isEmpty())
        if (const int made = XFileSync::MakeFolders(QFile::encodeName(path).toStdString()))
            error = std::error_code(made, std::generic_category());
    if (path.isEmpty() || error) {
        QString message = QStringLiteral("Could not create grx folder: ") + absolute;
        if (error) message += QStringLiteral(" (") + QString::fromLocal8Bit(error.message().c_str()) + QLatin1Char(')');
        emit writeLog(3, message, QStringLiteral("BridgeTaskBase::SetGRXFolder"));
        emit writeError(QStringLiteral("file"), message);
        return false;
    }
    XString folder = ToXString(absolute);
    if (folder.Length() == 0 || folder[folder.Length() - 1] != '/') folder += "/";
    grxFolder.SetPath(folder.CStr());
    return true;
}

int BridgeTaskBase::CalculateProgressSize(int flags, int setup, int lookups, int import, int daily,
                                          int period, XFileSpec folder) {
    if (setup <= 0) PutLog(7, "Calculating Progress Size: Setup total is 0 or less", kProgressMethod);
    if (lookups <= 0) PutLog(7, "Calculating Progress Size: LUT total is 0 or less", kProgressMethod);
    if (import <= 0) PutLog(7, "Calculating Progress Size: Import total is 0 or less", kProgressMethod);
    if (daily <= 0) PutLog(7, "Calculating Progress Size: Daily Att total is 0 or less", kProgressMethod);
    if (period <= 0) PutLog(7, "Calculating Progress Size: Period Att total is 0 or less", kProgressMethod);

    int total = setup + lookups + 2;
    if (flags & 1) total += import;
    if (!(flags & 2)) return total;

    // One progress step per six days of attendance since the last update; a
    // folder without a recorded update counts from the start of the school year.
    XDate from = ReadUpdateDate(folder);
    XDate today = Today();
    if (from == XDate()) {
        int year = 0, month = 0, day = 0;
        today.GetYMD(&year, &month, &day);
        if (month < 9) --year;
        from.SetYMD(year, 9, 3);
    }
    int windows = 1;
    if (from < today) windows = static_cast<int>((today - from).DayNumber()) / 6;
    if (windows <= 0) windows = 1;

    int dailyPart = daily > 0 ? windows * daily + 1 : 0;
    int periodPart = period > 0 ? windows * period + 1 : 0;
    return total + dailyPart + periodPart;
}

XDateTime BridgeTaskBase::Now() {
    XDateTime now;
    now.SetNow();
    return now;
}

XDate BridgeTaskBase::Today() { return Now().date; }

XDate BridgeTaskBase::ReadUpdateDateUpToToday() {
    const XString text = ReadUpdateDateText(grxFolder);
    XDate date;
    date.Parse(kSchoolConfigDatePattern, text.CStr());
    // No date to start from: the re-read starts at the school start, which
    // loses nothing, but a date someone wrote by hand should not vanish unseen.
    if (date.IsNull() && text.Length() > 0)
        PutLog(4, XString("The update date \"") + text + "\" recorded in SchoolConfig.xml cannot be read (" +
                      kSchoolConfigDatePattern + "); attendance is read again from the school start.");
    const XDate today = Today();
    if (date > today) {
        PutLog(4, XString("The update date ") + date.Format("mm/dd/yyyy") +
                      " recorded in SchoolConfig.xml is after today; today is taken instead.");
        date = today;
    }
    return date;
}

XString BridgeTaskBase::ReadOverlapInDaysOrDefault() {
    static const char* const kDefault = "14";
    static const int kMostDays = 366;
    const XString recorded = ReadOverlapInDays(grxFolder);
    if (recorded.Length() == 0) return kDefault;
    // Digits only, and few enough that the value cannot overflow: a negative
    // or huge overlap would move the start of the re-read span into the future
    // or out of the calendar.
    const bool days = recorded.IsDigits() && recorded.Length() <= 3 && recorded.ToInt() <= kMostDays;
    if (days) return recorded;
    PutLog(4, XString("The overlap \"") + recorded +
                  "\" recorded in SchoolConfig.xml is not a number of days from 0 to 366; " + kDefault +
                  " is taken instead.");
    return kDefault;
}
