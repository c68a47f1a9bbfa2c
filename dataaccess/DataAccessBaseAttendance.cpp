#include "DataAccessBase.h"

void DataAccessBase::CreateStudentAttendanceFromDB(bool filter) {
    CreateStudentDailyAttendanceFromDB(filter);
    CreateStudentPeriodAttendanceFromDB(filter);
}

void DataAccessBase::CreateStudentDailyAttendanceFromDB(bool) {}

void DataAccessBase::CreateStudentPeriodAttendanceFromDB(bool) {}

void DataAccessBase::StartUpdate(XTextFile* file) {
    RollBackAttendanceMarks();
    GRXWriter::StartUpdate(file);
}

void DataAccessBase::EndUpdate() { GRXWriter::EndUpdate(); }

void DataAccessBase::RollBackAttendanceMarks() { attendanceMarksPending = false; }
