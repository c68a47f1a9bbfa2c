#include "DataAccessBase.h"

DataAccessBase::DataAccessBase() = default;

DataAccessBase::~DataAccessBase() = default;

void DataAccessBase::FilterAttendance(const XDate&, const XDate&) {}

void DataAccessBase::ClearAttendanceFilter() { attendanceFilterCount = 0; }

void DataAccessBase::CreateAttendanceFromDB() {}

bool DataAccessBase::OpenTable(bool)
{
    PutLog(8, XString("Opening ") + GetTableName() + " table/query.");
    PutLog(7, XString("Open table ") + GetTableName() + " failed, skipping.");
    return false;
}

bool DataAccessBase::GetFirstRecord() { return false; }

bool DataAccessBase::GetNextRecord() { return false; }

void DataAccessBase::ClearQuery() {}

XString DataAccessBase::BuildQuery() { return XString(); }

XString* DataAccessBase::GetDataSource() { return &dataSource; }
