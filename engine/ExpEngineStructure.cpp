// The school-structure data sets (terms, days, periods, tumbles, bell
// schedules, calendar, courses, sections, section schedules), the attendance
// codes and period attendance. The structure sets are scoped to the tracks of
// the run's school in the school row's year (ExpEngine::TrackScope).
#include "ExpEngine.h"

// The terms of every track of the school: code, name, and the first and last
// day that the term-date store holds for the term numbers.
void ExpEngine::ExportTerms()
{
    DataSetDefinition terms;
    terms.displayName = "Terms";
    terms.fileName = "Terms.grt";
    terms.tables = {{"TT", "trkterms"}, {"T", "zterm"}, {"C", "track"}, {"S", "school"}};
    terms.columns = {
        Column("TermKey", "T", "termc", &ExpEngine::GetText, true),
        Column("TermName", "T", "descript", &ExpEngine::GetText, false),
        Column("TermStartDate", "T", "trmstart", &ExpEngine::TermStartDate, false),
        Column("TermEndDate", "T", "trmend", &ExpEngine::TermEndDate, false),
        HiddenColumn("S", "schuniq"),
    };
    terms.conditions = TrackScope({Join("C", "trkuniq", "TT", "trkuniq"), Join("TT", "termc", "T", "termc")});
    ExportDataSet(terms);
}

void ExpEngine::ExportDays() { DataSetNotBuilt("Days"); }
void ExpEngine::ExportPeriods() { DataSetNotBuilt("Periods"); }
void ExpEngine::ExportTumble() { DataSetNotBuilt("Tumble"); }
void ExpEngine::ExportBellSchedule() { DataSetNotBuilt("Bell Schedule"); }
void ExpEngine::ExportCalendar() { DataSetNotBuilt("Calendar"); }
void ExpEngine::ExportCourses() { DataSetNotBuilt("Courses"); }
void ExpEngine::ExportSections() { DataSetNotBuilt("Sections"); }
void ExpEngine::ExportSectionSchedules() { DataSetNotBuilt("Section Schedules"); }
void ExpEngine::ExportAttendanceCodes() { DataSetNotBuilt("Attendance Codes"); }
void ExpEngine::ExportPeriodAttendance(XDate*, XDate*) { DataSetNotBuilt("Student Period Attendance"); }
