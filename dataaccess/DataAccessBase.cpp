/*
 * Implements the database-neutral half of the writer's query handling. It wraps a query in a
 * table's begin and end, registers columns so that each query field is paired with an output
 * column and a header field, opens a table under a reconnect rule, and turns the current output
 * column's field into file text. The reads and the query calls it sequences are pure virtuals
 * supplied by the layer below.
 */
#include "DataAccessBase.h"

#include "OutputColumn.h"
#include "XException.h"

DataAccessBase::DataAccessBase()
    : connectionTimeout(15), commandTimeout(30), tableOpenAttempts(1) {}

DataAccessBase::~DataAccessBase() {
    PutLog(7, "Start DataAccessBase Destructor");
    // When the object is destroyed before CommitAttendanceMarks, the marks still pending are
    // rolled back here, so nothing of the run is committed.
    RollBackAttendanceMarks();
    PutLog(7, "End DataAccessBase Destructor");
}

void DataAccessBase::TableFinished() {}

void DataAccessBase::CreateAttendanceFromDB() { CreateStudentAttendanceFromDB(false); }

XString* DataAccessBase::GetDataSource() { return &dataSource; }

void DataAccessBase::BeginQueryTable(const XString& name, const XString& file, bool safe) {
    BeginTable(name, file, safe);
    // Clearing after BeginTable means the new table starts with no columns and no query.
    ClearColumns();
}

void DataAccessBase::EndQueryTable() {
    // The query's result is released before the columns are cleared and the table is ended.
    CloseQuery();
    ClearColumns();
    TableFinished();
    EndTable();
}

DataAccessField* DataAccessBase::AddColumnField(DataAccessTable* table, const XString& name, ValueConverter converter,
                                                const char* headerField, bool required, const char* cfName,
                                                const char* cfTitle, const char* cfType, const char* cfFormat,
                                                int32_t command) {
    DataAccessField* field = AddQueryColumn(table, name, converter, required, command);
    // With a table given, a null field means an optional column is missing, so neither the output
    // column nor the header and custom field are added.
    if (table != nullptr && field == nullptr) return nullptr;
    AddField(headerField, cfName, cfTitle, cfType, cfFormat);
    return field;
}

DataAccessField* DataAccessBase::AddQueryColumn(DataAccessTable* table, const XString& name,
                                                ValueConverter converter, bool required, int32_t command) {
    DataAccessField* field = nullptr;
    // Without a table, the output column is added with a null field, which the typed reads accept.
    if (table != nullptr) {
        field = AddQueryField(table, name, required);
        if (field == nullptr) return nullptr;
    }
    AddColumn(field, name, converter, command);
    return field;
}

bool DataAccessBase::OpenTable(bool run) {
    XString failure;
    try {
        PutLog(8, XString("Opening ") + GetTableName() + " table/query.", "DataAccessBase::OpenTable");
        // The status starts non-zero, so a call with run false skips the loop, logs the failure
        // and returns false.
        int status = 1;
        if (run) {
            // Every failing attempt reconnects, the last one included. With tableOpenAttempts at
            // 1, this means one query and then, on failure, one reconnect before returning false.
            for (int attempt = 0; attempt < tableOpenAttempts; ++attempt) {
                status = OpenQueryStatus();
                if (status == 0) break;
                // The connection looks lost: the next statement starts on a fresh one.
                Reconnect();
            }
        }
        if (status == 0) {
            PutLog(8, "Ran query");
            GetRecordCount();
            PutLog(8, XString("Opened ") + GetTableName() + " table/query.");
            return true;
        }
        PutLog(7, XString("Open table ") + GetTableName() + " failed, skipping.");
        return false;
    } catch (const XException& e) {
        failure = XString("Failed with error [") + e.what() + "] while parsing query: ";
    } catch (const char* text) {
        failure = XString("Failed with error [") + text + "] while parsing query: ";
    } catch (const std::exception& e) {
        // An ADO failure that was not turned into an XException: keep its own text.
        PutLog(8, e.what());
        failure = "Failed with unknown error while parsing query: ";
    } catch (...) {
        failure = "Failed with unknown error while parsing query: ";
    }
    // Each kind of caught failure is reported with the statement from BuildQuery appended.
    LogAndThrow(2, failure + BuildQuery());
}

// ---- Converters --------------------------------------------------------------

XString DataAccessBase::GetText() {
    XString text;
    // Without a current column the text stays empty, and trimming and replacing keep it empty.
    if (OutputColumn* column = GetCurrentColumn()) text = GetFieldString(column->GetField());
    text.Trim();
    text.Replace('\t', ' ');
    text.Replace('\r', ' ');
    text.Replace('\n', ' ');
    return text;
}

XString DataAccessBase::GetTextNoZero() {
    XString text = GetText();
    // The comparison is made after trimming, so " 0 " also gives empty text, but "00" does not.
    if (text == "0") return XString();
    return text;
}

XString DataAccessBase::GetTextOneLine() {
    XString text = GetText();
    text.Replace('\r', ' ');
    text.Replace('\n', ' ');
    return text;
}

XString DataAccessBase::GetDate() {
    OutputColumn* column = GetCurrentColumn();
    if (column == nullptr) return XString();
    XDate date = GetFieldDate(column->GetField());
    if (date.IsNull()) return XString();
    // dateFormat is the writer's setting, the same one the attendance export formats its dates
    // with.
    return date.Format(dateFormat);
}

XString DataAccessBase::GetInt() {
    OutputColumn* column = GetCurrentColumn();
    if (column == nullptr) return XString();
    XString text;
    text.Format(20, "%d", GetFieldInt(column->GetField()));
    return text;
}

XString DataAccessBase::ConstYes() { return XString("Yes"); }

XString DataAccessBase::GetCurrentFieldText() {
    OutputColumn* column = GetCurrentColumn();
    // Unlike GetText, this returns the field's string as it is, with no trimming and no replacing.
    return column == nullptr || column->GetField() == nullptr ? XString() : GetFieldRawString(column->GetField());
}
