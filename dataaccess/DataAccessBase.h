// DataAccessBase: interim link of the task chain until SIS access exists. It
// gives the writer's data-access operations their simplest form: no query ever
// opens, so a table yields no rows, and the data source is the text last set.
#pragma once

#include "GRXWriter.h"

class DataAccessBase : public GRXWriter
{
public:
    DataAccessBase();
    ~DataAccessBase() override;

    void FilterAttendance(const XDate& from, const XDate& to) override;
    void ClearAttendanceFilter() override;
    void CreateAttendanceFromDB() override;
    // Logs the opening and that it failed; always false.
    bool OpenTable(bool run) override;
    bool GetFirstRecord() override;
    bool GetNextRecord() override;
    void ClearQuery() override;
    XString BuildQuery() override;
    XString* GetDataSource() override;

protected:
    XString dataSource;  // the run's data source name
};
