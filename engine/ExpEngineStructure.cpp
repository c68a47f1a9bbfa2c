// The school-structure data sets (terms, days, periods, tumbles, bell
// schedules, calendar, courses, sections, section schedules), the attendance
// codes and period attendance. The structure sets are scoped to the tracks of
// the run's school in the school row's year (ExpEngine::TrackScope); each
// selects S.schuniq as a hidden column, the last one, for that scope.
//
// A track of the SIS is one calendar of the host, so the keys of cycle days,
// periods and bell schedules are scoped by the track of the row: the column
// with the Track role names the trkuniq that the key converters read.
#include "ExpEngine.h"

namespace {

// The school of the structure scope, selected last in every structure set.
DataSetColumn SchoolColumn() { return HiddenColumn("S", "schuniq"); }

// The trkuniq column whose field the track-scoped key converters read.
DataSetColumn TrackColumn(const char* alias) { return HiddenColumn(alias, "trkuniq").As(FieldRole::Track); }

// The tables of the structure scope, after a data set's own ones.
std::vector<DataSetTable> WithTrackAndSchool(std::vector<DataSetTable> tables)
{
    tables.push_back({"C", "track"});
    tables.push_back({"S", "school"});
    return tables;
}

// Tumble and Bell Schedule read the same tables under different aliases; a
// timed period with an empty (or NULL) begin time is left out of both.
ConditionList TimedPeriodJoins(const char* scheduleAlias, const char* periodAlias)
{
    return {Compare("AND", periodAlias, "begtime", "<>", "''"),
            Join(scheduleAlias, "belluniq", periodAlias, "belluniq"),
            Join("C", "trkuniq", scheduleAlias, "trkuniq")};
}

}  // namespace

// The terms of every track of the school: code, name, and the first and last
// day that the term-date store holds for the term numbers.
void ExpEngine::ExportTerms()
{
    DataSetDefinition terms;
    terms.displayName = "Terms";
    terms.fileName = "Terms.grt";
    terms.tables = WithTrackAndSchool({{"TT", "trkterms"}, {"T", "zterm"}});
    terms.columns = {
        Column("TermKey", "T", "termc", &ExpEngine::GetText, true),
        Column("TermName", "T", "descript", &ExpEngine::GetText, false),
        Column("TermStartDate", "T", "trmstart", &ExpEngine::TermStartDate, false),
        Column("TermEndDate", "T", "trmend", &ExpEngine::TermEndDate, false),
        SchoolColumn(),
    };
    terms.conditions = TrackScope({Join("C", "trkuniq", "TT", "trkuniq"), Join("TT", "termc", "T", "termc")});
    ExportDataSet(terms);
}

// The cycle days of every track; day 0 has no key.
void ExpEngine::ExportDays()
{
    DataSetDefinition days;
    days.displayName = "Days";
    days.fileName = "Days.grt";
    days.tables = WithTrackAndSchool({{"D", "trkcycle"}});
    days.columns = {
        Column("DayKey", "D", "cycldayn", &ExpEngine::DayKey, true),
        TrackColumn("D"),
        Column("DayCode", "D", "cycldayc", &ExpEngine::GetText, false),
        Column("DayName", "D", "descript", &ExpEngine::GetText, false),
        SchoolColumn(),
    };
    days.conditions = TrackScope({Join("C", "trkuniq", "D", "trkuniq")});
    ExportDataSet(days);
}

// The periods of every track; period 0 is a period like any other.
void ExpEngine::ExportPeriods()
{
    DataSetDefinition periods;
    periods.displayName = "Periods";
    periods.fileName = "Periods.grt";
    periods.tables = WithTrackAndSchool({{"P", "trkper"}});
    periods.columns = {
        Column("PerKey", "P", "periodn", &ExpEngine::PeriodKey, true),
        TrackColumn("P"),
        Column("PerCode", "P", "periodc", &ExpEngine::GetText, false),
        SchoolColumn(),
    };
    periods.conditions = TrackScope({Join("C", "trkuniq", "P", "trkuniq")});
    ExportDataSet(periods);
}

// One line per timed period of each bell schedule: the periods in the order
// of their begin times.
void ExpEngine::ExportTumble()
{
    DataSetDefinition tumble;
    tumble.displayName = "Tumble";
    tumble.fileName = "Tumbles.grt";
    tumble.tables = WithTrackAndSchool({{"TD", "trkbelld"}, {"T", "trkbell"}});
    tumble.columns = {
        Column("TumKey", "T", "belluniq", &ExpEngine::TumbleKey, true),
        Column("TumName", "TD", "descript", &ExpEngine::GetText, false),
        Column("TumPerRef", "T", "periodn", &ExpEngine::PeriodKey, true),
        TrackColumn("TD"),
        Column("TumPerOrder", "T", "begtime", &ExpEngine::TimeOrder, true),
        SchoolColumn(),
    };
    tumble.conditions = TrackScope(TimedPeriodJoins("TD", "T"));
    ExportDataSet(tumble);
}

// The same timed periods with their begin and end times.
void ExpEngine::ExportBellSchedule()
{
    DataSetDefinition bells;
    bells.displayName = "Bell Schedule";
    bells.fileName = "BellSchedule.grt";
    bells.tables = WithTrackAndSchool({{"BD", "trkbelld"}, {"B", "trkbell"}});
    bells.columns = {
        Column("BellKey", "B", "belluniq", &ExpEngine::BellKey, true),
        Column("BellName", "BD", "descript", &ExpEngine::GetText, false),
        Column("BellTimeStart", "B", "begtime", &ExpEngine::GetText, true),
        Column("BellTimeEnd", "B", "endtime", &ExpEngine::GetText, true),
        Column("BellTimeOrder", "B", "begtime", &ExpEngine::TimeOrder, true),
        TrackColumn("BD"),
        SchoolColumn(),
    };
    bells.conditions = TrackScope(TimedPeriodJoins("BD", "B"));
    ExportDataSet(bells);
}

// Every calendar date of every track, school day or not; the track is the
// host's calendar.
void ExpEngine::ExportCalendar()
{
    DataSetDefinition calendar;
    calendar.displayName = "Calendar";
    calendar.fileName = "Calendar.grt";
    calendar.tables = WithTrackAndSchool({{"D", "trkcal"}});
    calendar.columns = {
        Column("CalKey", "D", "trkuniq", &ExpEngine::GetText, true),
        Column("CalDate", "D", "ddate", &ExpEngine::CalendarDate, true),
        Column("CalDateDayRef", "D", "cycldayn", &ExpEngine::DayKey, true),
        TrackColumn("D"),
        // Both references name the date's bell schedule, by the same rule.
        Column("CalDateTumRef", "D", "belluniq", &ExpEngine::TumbleKey, false),
        Column("CalDateBellRef", "D", "belluniq", &ExpEngine::TumbleKey, false),
        Column("CalDateAttValue", "D", "isschday", &ExpEngine::ZeroOneFlag, false),
        SchoolColumn(),
    };
    calendar.conditions = TrackScope({Join("C", "trkuniq", "D", "trkuniq")});
    calendarUnreadable = 0;
    calendarUnreadableSamples = XString();
    ExportDataSet(calendar);
    // Written as they are, with an empty date; the log tells which.
    if (calendarUnreadable > 0)
        PutLog(4, XString("Calendar: ") + XString(calendarUnreadable) +
                      " rows written with an empty date: their date cannot be read (" + calendarUnreadableSamples +
                      (calendarUnreadable > 5 ? "; ..." : "") + ").");
}

// The courses offered in the school's tracks, one line per offering; the
// subject is the department's description.
void ExpEngine::ExportCourses()
{
    DataSetDefinition courses;
    courses.displayName = "Courses";
    courses.fileName = "Courses.grt";
    courses.tables = WithTrackAndSchool({{"CRS", "course"}, {"TC", "trkcrs"}});
    courses.columns = {
        Column("CrsKey", "CRS", "crsuniq", &ExpEngine::GetText, true),
        Column("CrsNum", "CRS", "coursec", &ExpEngine::GetText, false),
        Column("CrsName", "CRS", "descript", &ExpEngine::GetText, false),
        Column("CrsSubject", "CRS", "deptc", &ExpEngine::LookupDepartment, false),
        SchoolColumn(),
    };
    courses.conditions =
        TrackScope({Join("CRS", "crsuniq", "TC", "crsuniq"), Join("C", "trkuniq", "TC", "trkuniq")});
    ExportDataSet(courses);
}

// The sections of the course offerings in the school's tracks.
void ExpEngine::ExportSections()
{
    DataSetDefinition sections;
    sections.displayName = "Sections";
    sections.fileName = "Sections.grt";
    sections.tables = WithTrackAndSchool({{"SEC", "mstsched"}, {"TC", "trkcrs"}});
    sections.columns = {
        Column("SecKey", "SEC", "mstuniq", &ExpEngine::GetText, false),
        Column("SecCrsRef", "TC", "crsuniq", &ExpEngine::GetText, false),
        Column("SecStaffRef", "SEC", "funiq", &ExpEngine::GetText, false),
        CustomColumn("SecSize", "SEC", "sectsize", &ExpEngine::GetText, false, "Size", "Size",
                     "#custombasicfield", "noformat"),
        Column("SecCalRef", "TC", "trkuniq", &ExpEngine::GetText, true).As(FieldRole::Track),
        SchoolColumn(),
    };
    sections.conditions =
        TrackScope({Join("SEC", "trkcrsuniq", "TC", "trkcrsuniq"), Join("C", "trkuniq", "TC", "trkuniq")});
    ExportDataSet(sections);
}

// One line per meeting of a section: term, cycle day, period and room, the
// day and period keys scoped by the track of the section's course offering.
void ExpEngine::ExportSectionSchedules()
{
    DataSetDefinition meetings;
    meetings.displayName = "Section Schedules";
    meetings.fileName = "SectionSchedule.grt";
    meetings.tables = WithTrackAndSchool({{"M", "mstmeet"}, {"SEC", "mstsched"}, {"TC", "trkcrs"}});
    meetings.columns = {
        Column("SecKey", "M", "mstuniq", &ExpEngine::GetText, true),
        Column("SecTermRef", "M", "termc", &ExpEngine::GetText, true),
        Column("SecDayRef", "M", "cycldayn", &ExpEngine::DayKey, true),
        Column("SecPerRef", "M", "periodn", &ExpEngine::PeriodKey, true),
        Column("SecRoomRef", "M", "classroom", &ExpEngine::GetText, true),
        TrackColumn("TC"),
        SchoolColumn(),
    };
    meetings.conditions = TrackScope({Join("SEC", "mstuniq", "M", "mstuniq"),
                                      Join("SEC", "trkcrsuniq", "TC", "trkcrsuniq"),
                                      Join("C", "trkuniq", "TC", "trkuniq")});
    ExportDataSet(meetings);
}

// Every attendance code of the SIS, whatever the school: the codes are the
// district's.
void ExpEngine::ExportAttendanceCodes()
{
    DataSetDefinition codes;
    codes.displayName = "Attendance Codes";
    codes.fileName = "AttCodes.grt";
    codes.tables = {{"AC", "zattend"}};
    codes.columns = {
        Column("AttCodeKey", "AC", "attendc", &ExpEngine::AttendanceCodeKey, true),
        Column("AttCodeCode", "AC", "attendc", &ExpEngine::GetText, true),
        Column("AttCodeDesc", "AC", "descript", &ExpEngine::GetText, false),
        Column("AttCodeAbs", "AC", "inclass", &ExpEngine::GetInt, true),
        Column("AttCodeTardy", "AC", "istardy", &ExpEngine::GetInt, true),
    };
    ExportDataSet(codes);
}

// The period attendance of the included students, read window by window
// into the cache table PERIOD_ATT; the update file then carries the rows
// whose code changed.
void ExpEngine::ExportPeriodAttendance(XDate* schoolStart, XDate* schoolEnd)
{
    // Blank the new codes of the re-read span first, so that a code deleted in
    // the SIS since the last run shows as a change.
    StartAttTable("PERIOD_ATT", true, false);
    // A defined start, as a data set's BeginQueryTable gives: no column or
    // query part of an earlier step may join this one.
    ClearColumns();

    DataSetDefinition attendance;
    attendance.displayName = "Student Period Attendance";
    attendance.tables = {{"ATT", "attend"}, {"SCD", "stusched"}, {"M", "mstmeet"},
                         {"SEC", "mstsched"}, {"TC", "trkcrs"}, {"STU", "studemo"},
                         {"E", "stustat"}, {"C", "track"}, {"SCH", "school"}};
    attendance.columns = {
        Column("AttStdRef", "SCD", "suniq", &ExpEngine::GetText, true).As(FieldRole::Key),
        Column("AttPerRef", "M", "periodn", &ExpEngine::PeriodKey, true),
        Column("AttDate", "ATT", "ddate", &ExpEngine::GetDate, true).As(FieldRole::AttendanceDate),
        Column("AttAttCodeRef", "ATT", "attendc", &ExpEngine::AttendanceCodeKey, true),
        TrackColumn("TC"),
    };
    for (const DataSetColumn& c : RuleHiddenColumns()) attendance.columns.push_back(c);

    EnrolmentForm form;
    form.studentAlias = "STU";
    form.stuuniqJoin = false;
    // Each attendance row belongs to one student's scheduled meeting: without
    // the two ATT joins every row would be paired with every meeting.
    form.afterSchool = {Join("STU", "suniq", "SCD", "suniq"),
                        Join("SCD", "meetuniq", "M", "meetuniq"),
                        Join("ATT", "suniq", "SCD", "suniq"),
                        Join("ATT", "meetuniq", "SCD", "meetuniq"),
                        Join("SEC", "mstuniq", "M", "mstuniq"),
                        Join("SEC", "trkcrsuniq", "TC", "trkcrsuniq"),
                        Join("C", "trkuniq", "TC", "trkuniq")};
    attendance.conditions = EnrolmentRule(form);
    DeclareQuery(attendance);

    selectDistinct = true;
    try {
        WriteAttendanceTable(*schoolStart, *schoolEnd, static_cast<RowFilter>(&ExpEngine::IsIncludedStudent),
                             false);
        EndQueryTable();
    } catch (...) {
        selectDistinct = false;
        throw;
    }
    selectDistinct = false;
}
