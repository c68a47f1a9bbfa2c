// DataAccessBase: the link of the task chain between the import-file writer and
// the ODBC implementation (GRXWriter <- DataAccessBase <- ODBCDataAccess <-
// ODBCExpEngineBase <- ExpEngine).
//
// It holds the connection settings of a run, declares the database-neutral
// operations the writer and the engine call (open a query, step through its
// rows, read typed values, turn the current output column into text) and
// implements the writer's table opening with its reconnect rule, the output
// column converters shared by every data set, and the export of the changed
// rows of the attendance cache into the update file.
//
// The marks that the export sets on the cached rows (oldcode := newcode) stay in
// an open cache transaction until the update file is complete and waits under
// its pending name (EndUpdate); any failure before that fails the run and rolls
// them back, so the next run exports the rows again and no row is marked that
// no named file carries.
//
// One object per process (the engine), main thread only.
#pragma once

#include "DataAccessField.h"
#include "DataAccessTable.h"
#include "GRXWriter.h"
#include "XBuffer.h"
#include "XDate.h"
#include "XString.h"

class DataAccessBase : public GRXWriter
{
public:
    DataAccessBase();
    ~DataAccessBase() override;

    // ---- Output-column converters (ValueConverter) ---------------------------
    // They read the query field of the current output column; without a current
    // column they give empty text.
    // The field's text, trimmed, every TAB, CR and LF a blank.
    virtual XString GetText();
    // GetText, but "0" gives empty text.
    virtual XString GetTextNoZero();
    // GetText with every CR and LF a blank.
    virtual XString GetTextOneLine();
    // The field's date in the writer's date format; empty for a null date.
    virtual XString GetDate();
    // The field's integer in decimal.
    virtual XString GetInt();

    // Exports the changed cached daily, then period attendance rows into the
    // open update file (filter: no per-student test is made in this system).
    virtual void CreateStudentAttendanceFromDB(bool filter);

    // ---- Queries (ODBCDataAccess implements them) -----------------------------
    // Build and run the current query: true / 0 when it ran; a non-zero code of
    // OpenQueryStatus is a failure after which a reconnect may help.
    virtual bool OpenQuery() = 0;
    virtual int OpenQueryStatus() = 0;
    virtual void Reconnect() = 0;
    // Releases the current result and clears the query model.
    virtual void CloseQuery() = 0;
    // Called when a table is ended; nothing in this chain.
    virtual void TableFinished();
    virtual int GetRecordCount() = 0;
    // A field of table for the current query, or null when an optional column
    // is missing.
    virtual DataAccessField* AddQueryField(DataAccessTable* table, const XString& name, bool required) = 0;

    // ---- Typed reads of a field of the current record (null field allowed) ----
    virtual XString GetFieldRawString(DataAccessField* field) = 0;
    // Trimmed, every TAB removed.
    virtual XString GetFieldString(DataAccessField* field) = 0;
    virtual XBuffer GetFieldBytes(DataAccessField* field) = 0;
    virtual XDate GetFieldDate(DataAccessField* field) = 0;
    virtual int GetFieldInt(DataAccessField* field) = 0;

    // ---- The writer's operations --------------------------------------------
    // CreateStudentAttendanceFromDB(false).
    void CreateAttendanceFromDB() override;
    // Runs the current query (one attempt; a failure with a reconnect code
    // reconnects, so the next statement starts on a fresh connection). False
    // when the query could not be run and a reconnect was made; every caller
    // treats that as a failure. Any other failure throws XException "Failed
    // with error [...] while parsing query: <statement>".
    bool OpenTable(bool run) override;
    XString* GetDataSource() override;

    // The update file and the marks of the exported cached rows: StartUpdate
    // forgets marks of a run that failed before its update file was complete;
    // EndUpdate makes them durable once the file is in place.
    void StartUpdate(XTextFile* file) override;
    void EndUpdate() override;
    void CommitAttendanceMarks() override;
    bool AttendanceMarksOpened() const override;
    void AbandonRun() override;

    // ---- Tables -------------------------------------------------------------
    // BeginTable, then ClearColumns (which clears the query).
    void BeginQueryTable(const XString& name, const XString& file, bool safe);
    // CloseQuery, ClearColumns, TableFinished, EndTable.
    void EndQueryTable();

    // Adds the query field (AddQueryColumn), then the header field and the
    // custom field (GRXWriter::AddField). With a table given and the column
    // missing (optional), nothing is added and the result is null.
    DataAccessField* AddColumnField(DataAccessTable* table, const XString& name, ValueConverter converter,
                                    const char* headerField, bool required, const char* cfName,
                                    const char* cfTitle, const char* cfType, const char* cfFormat,
                                    int32_t command);
    // AddQueryField (when a table is given), then the output column; null and no
    // column when an optional column is missing. Without a table the column has
    // no query field.
    DataAccessField* AddQueryColumn(DataAccessTable* table, const XString& name, ValueConverter converter,
                                    bool required, int32_t command);

    // Always "Yes".
    XString ConstYes();
    // The current column's field as the SIS holds it (GetFieldRawString).
    XString GetCurrentFieldText() override;

    // The two exports of CreateStudentAttendanceFromDB.
    void CreateStudentDailyAttendanceFromDB(bool filter);
    void CreateStudentPeriodAttendanceFromDB(bool filter);

protected:
    int connectionTimeout;   // seconds; 15, the engine sets 100
    int commandTimeout;      // seconds; 30, the engine sets 100
    int tableOpenAttempts;   // 1
    XString dataSource;      // the run's data source (DSN[;database])
    XString userName;
    XString password;        // leaves the object only inside the connection string

private:
    struct CachedAttendance;
    // Exports one table's changed rows; any failure rolls the marks back and
    // throws, naming the cache or the update file and the cause.
    void ExportCachedAttendance(const CachedAttendance& kind);
    // The export itself; *marking tells a cache error of the marks from one of
    // the reading.
    void ExportCachedRows(const CachedAttendance& kind, bool* marking);
    void RollBackAttendanceMarks();

    // True while the export's marks wait in an open cache transaction.
    bool attendanceMarksPending = false;
};
