// ODBCDataAccess: the data-access layer over ADO (here the ADO-shaped layer over
// unixODBC in platform/ado).
//
// It owns one Connection for its whole life and at most one current Recordset,
// the result of the current query. Around them it keeps the query model (tables,
// fields, conditions, orders, each list owning its objects until ClearQuery),
// builds the SELECT statement from it, runs it, steps through the records and
// reads typed values by ordinal, turns ADO failures into XException texts, and
// asks the SIS catalog whether tables and columns exist.
//
// Member functions are spread over:
//   ODBCDataAccess.cpp            construction, connection, start and finish of a run
//   ODBCDataAccessModel.cpp       the query model
//   ODBCDataAccessSql.cpp         the statement, date literals, attendance windows,
//                                 connection strings
//   ODBCDataAccessQuery.cpp       running queries and moving through records
//   ODBCDataAccessFields.cpp      typed reads and value translation
//   ODBCDataAccessErrors.cpp      error texts
//   ODBCDataAccessSchema.cpp      existence checks and the schema log
//
// The connection string (it carries the password) and the driver's completed
// string are never logged or put into a message.
//
// Main thread only.
#pragma once

#include <memory>

#include "DataAccessBase.h"
#include "DatabaseType.h"
#include "ODBCCondition.h"
#include "ODBCField.h"
#include "ODBCOrder.h"
#include "ODBCTable.h"
#include "XException.h"
#include "XVector.h"
#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Variant.h"

class ODBCDataAccess : public DataAccessBase
{
public:
    // Throws XException "Failed to initialize connection." when the Connection
    // object cannot be made.
    ODBCDataAccess(AccessOptions options, DatabaseType type);
    ~ODBCDataAccess() override;

    // ---- Connection strings and date literals -------------------------------
    // The connection string for the data source ("DSN[;database]"), user and
    // password (either may be null). Throws for an unknown database type.
    virtual XString BuildConnectionString(const XString& dataSource, const char* user, const char* password);
    // The date literal of the database type (0: the object's own), for SQL
    // Server 'YYYY-MM-DD'; a null date gives ''. Never pass a null date into a
    // condition.
    virtual XString SQLDate(const XDate& date, DatabaseType type = 0);
    // The display name of the object's database type; "" for unknown types.
    const char* DatabaseTypeName();

    // ---- Connection and run -------------------------------------------------
    // Disconnects when connected, then the data source becomes dataSource.
    void SetDataSource(const XString& dataSource);
    bool IsConnected();
    // Disconnects when connected, then opens with connectionString. Throws
    // XException with the ADO error text.
    void Connect(const XString& connectionString);
    // Closes an open connection; nothing when closed. Throws XException.
    void Disconnect();
    // Connect with the last connection string.
    void Reconnect() override;
    // The writer's start of a run, the connection, and the schema log when the
    // run's "logSchema" is "true" (its failure is logged and does not stop the run).
    void StartExtraction(const XString& connectionString, bool keepConnection);
    // Disconnects (unless the connection is to be kept), saves SchoolConfig.xml,
    // clears the run's headers, "Export complete.", end of progress,
    // "bridge_complete". A failing disconnect is logged and the rest still runs.
    void FinishExtraction() override;

    // ---- The query model -----------------------------------------------------
    // AddTable, as ODBCTable.
    ODBCTable* AddODBCTable(const XString& name, const XString& alias, bool required,
                            const XString& fromName = XString());
    // A table of the FROM list. A table the SIS lacks: required raises "Table
    // does not exist : <name>", optional logs it and gives null.
    DataAccessTable* AddTable(const XString& name, const XString& alias, bool required,
                              const XString& fromName = XString());
    // A selected column tied to a new output column and header field.
    ODBCField* AddODBCField(ODBCTable* table, const XString& name, ValueConverter converter,
                            const char* headerField, bool required, int32_t command);
    // The same with a custom field (name, title, type keyword, format keyword).
    ODBCField* AddODBCCustomField(ODBCTable* table, const XString& name, ValueConverter converter,
                                  const char* headerField, bool required, const char* cfName,
                                  const char* cfTitle, const char* cfType, const char* cfFormat,
                                  int32_t command);
    DataAccessField* AddQueryField(DataAccessTable* table, const XString& name, bool required) override;
    // A selected column with no output column; null for a missing optional one.
    ODBCField* AddField(ODBCTable* table, const XString& name, bool required);
    using GRXWriter::AddField;
    // A selected column written as "prefix <column> suffix" (or "prefix <column>)"
    // without a suffix) with an alias; no existence check.
    ODBCField* AddFunctionField(ODBCTable* table, const XString& prefix, ODBCField* source,
                                const XString& suffix, const XString& alias);
    // Field-to-field and field-to-value conditions; a null field raises.
    ODBCCondition* AddCondition(const XString& text, ODBCField* field, const XString& op,
                                ODBCField* secondField, int level);
    ODBCCondition* AddCondition(const XString& text, ODBCField* field, const XString& op,
                                const XString& value, int level);
    // A field that only names a column of a join or filter condition: index 0,
    // never selected, owned by the model like the others (ClearQuery deletes it).
    ODBCField* AddConditionField(ODBCTable* table, const XString& name);
    // Null for a null field (logged at level 4).
    ODBCOrder* AddOrder(ODBCField* field, bool descending);
    // Deletes every table, field, condition and order of the model; the next
    // field gets index 0. The change-date field is forgotten when it was one of
    // the deleted fields.
    void ClearQuery() override;

    // ---- The statement and the attendance windows ------------------------------
    XString BuildQuery() override;
    // Replaces the previous window's conditions on the change-date field by
    // ">= from" and "< the day after to" (the day "to" read whole, whatever
    // its time of day; no upper bound for 9999-12-31); a null (or day 0)
    // bound adds no condition.
    void FilterAttendance(const XDate& from, const XDate& to) override;
    void ClearAttendanceFilter() override;

    // ---- Running queries -----------------------------------------------------
    std::shared_ptr<ado::Recordset> CreateRecordset();
    // 0 when the statement ran; 1629 or 12170 for a lost connection; throws
    // XException "While executing query: <ADO error text>" otherwise. A static
    // client cursor, or forward-only when readForward is set.
    int RunQuery(const XString& sql);
    int ClassifyOracleError(const XString& text);
    int OpenQueryStatus() override;
    bool OpenQuery() override;
    void CloseQuery() override;
    // RecordCount, or counted by hand when the recordset cannot tell (-1);
    // -1 for a query read forward (readForward), whose rows are never walked
    // only to be counted.
    int GetRecordCount() override;
    // False at the end of the rows. A forward-only recordset fetches from the
    // driver here: its failures raise XException (a lost connection is not the
    // end of the rows); a static one only moves through the rows it holds.
    bool GetFirstRecord() override;
    bool GetNextRecord() override;

    // ---- Typed reads -----------------------------------------------------------
    // The ADO field of the current record at the field's column index.
    ado::Field GetAdoField(ODBCField* field);
    XString TranslateText(ado::Variant value);
    int TranslateInt(ado::Variant value);
    XString GetFieldRawString(DataAccessField* field) override;
    XString GetFieldString(DataAccessField* field) override;
    XBuffer GetFieldBytes(DataAccessField* field) override;
    XDate GetFieldDate(DataAccessField* field) override;
    int GetFieldInt(DataAccessField* field) override;
    // Why the field's date reads as the null date although it holds one (a
    // date outside the OLE dates' years 100 to 9999): the provider's text.
    // Empty for a date that was read and for NULL.
    XString DateOutsideCalendar(DataAccessField* field);
    // Whether the field's binary value is longer than readByteLimit and so
    // was not read (GetFieldBytes then gives no bytes).
    bool FieldPassesByteLimit(DataAccessField* field);

    // ---- Errors --------------------------------------------------------------
    // The connection's ADO errors, one line each, then the COM error; logged at
    // level 8 and returned.
    XString BuildComErrorText(const std::shared_ptr<ado::Connection>& connection, const ado::ComError& error);
    XException MakeComException(const ado::ComError& error);
    // The error text, " Field Status: " and the status text; the status is the code.
    XException MakeFieldException(const ado::ComError& error, const ado::Field& field);

    // ---- The SIS catalog -------------------------------------------------------
    // True when a table or view of that name exists (letter case ignored).
    // Throws XException when the check itself fails: only a check that ran and
    // found nothing means "missing".
    bool TableExists(const XString& tableName);
    bool FieldExists(const XString& tableName, const XString& columnName);
    // Connects when needed, checks the table, and disconnects again unless keep.
    bool CheckTable(const XString& connectionString, const XString& tableName, bool keepConnection);
    // Every table and column of the SIS as "table::column" lines at level 7.
    bool LogSchema();
    int GetFieldCount();
    XString GetFieldName(int ordinal);
    XString GetFieldTypeName(int ordinal);

protected:
    AccessOptions accessOptions;
    DatabaseType databaseType;
    XString connectionString;            // the last Connect's; never logged
    bool keepConnection;                 // FinishExtraction leaves the connection open
    std::shared_ptr<ado::Connection> connection;
    std::shared_ptr<ado::Recordset> recordset;  // the current result, or null

    // The query model; each list owns its objects until ClearQuery.
    XVector<ODBCTable> tables;
    XVector<ODBCField> fields;
    XVector<ODBCCondition> conditions;
    XVector<ODBCOrder> orders;
    XVector<ODBCField> conditionFields;  // named by conditions only; never selected
    int nextColumnIndex;

    // Statement options: not part of the model, so ClearQuery keeps them.
    bool selectDistinct;
    // The query is read forward, one row held at a time (a forward-only
    // recordset), instead of every row being held (the static client cursor):
    // for results whose rows are large, the photos. Its rows are then not
    // counted (GetRecordCount gives -1): the statement runs once.
    bool readForward;
    // The longest binary value the query reads, in bytes (0: any length): a
    // longer one is read no further once its length passes the limit, so
    // memory stays bounded by the limit (FieldPassesByteLimit).
    size_t readByteLimit = 0;
    bool quoteFieldNames;
    bool quoteTableNames;

    // The column whose date places an attendance row in a window; set by the
    // engine before it writes period attendance into the cache.
    ODBCField* changeDateField;

private:
    // Runs a catalog query on a forward-only recordset of its own and counts
    // its rows; throws XException when the query fails.
    int CountCatalogRows(const XString& sql, const char* check, bool fieldCheck);
};
