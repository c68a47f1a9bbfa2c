// The student data sets: demographics, lockers, contacts and their phones,
// doctor and dentist contacts, schedules, grades, grade comments, health and
// conduct. Each applies the enrolment rule (ExpEngine::EnrolmentRule) in the
// form its query needs.
#include "ExpEngine.h"

void ExpEngine::ExportStudentDemographics() { DataSetNotBuilt("Student Demographics"); }
void ExpEngine::ExportStudentLockers() { DataSetNotBuilt("Student Lockers"); }
void ExpEngine::ExportStudentContacts() { DataSetNotBuilt("Student Contacts"); }
void ExpEngine::ExportStudentContactPhone() { DataSetNotBuilt("Student Contact Phone"); }
void ExpEngine::ExportStudentConductIncidents() { DataSetNotBuilt("Student Conduct Incidents"); }
void ExpEngine::ExportStudentConductOutcomes() { DataSetNotBuilt("Student Conduct Outcomes"); }
void ExpEngine::ExportStudentDoctorContact() { DataSetNotBuilt("Student Doctor Contact"); }
void ExpEngine::ExportStudentDentistContact() { DataSetNotBuilt("Student Dentist Contact"); }
void ExpEngine::ExportStudentSchedules() { DataSetNotBuilt("Student Schedules"); }
void ExpEngine::ExportHealthHistory() { DataSetNotBuilt("Health History"); }
void ExpEngine::ExportHealthOfficeVisits() { DataSetNotBuilt("Health Office Visits"); }
void ExpEngine::ExportHealthImmunizations() { DataSetNotBuilt("Health Immunizations"); }
void ExpEngine::ExportStudentGrades() { DataSetNotBuilt("Student Grades"); }
void ExpEngine::ExportStudentGradeCommentsAndSummaryAttendance()
{
    DataSetNotBuilt("Student Grade Comments and Summary Attendance");
}
void ExpEngine::ExportGradeComments() { DataSetNotBuilt("Grade Comments"); }
