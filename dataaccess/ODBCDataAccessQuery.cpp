// Running the current query and moving through its records.
#include "ODBCDataAccess.h"

#include "AdoText.h"
#include "ado/Fields.h"

// A std::exception from Create is swallowed, so that failure and a null result end the same way:
// an XThrow that quotes the statement of the current query model.
std::shared_ptr<ado::Recordset> ODBCDataAccess::CreateRecordset() {
    std::shared_ptr<ado::Recordset> created;
    try {
        created = ado::Recordset::Create();
    } catch (const std::exception&) {
    }
    if (!created) XThrow(0, "Failed to create query object for: %s", BuildQuery().CStr());
    return created;
}

int ODBCDataAccess::RunQuery(const XString& sql) {
    PutLog(8, "Running Query", "ODBCDataAccess::RunQuery");
    // The new recordset replaces the member before it is opened, which drops this object's
    // reference to the previous one.
    recordset = CreateRecordset();
    PutLog(9, sql);
    try {
        // Reading forward uses a server-side, forward-only cursor; otherwise a client-side static
        // one is used. Fields larger than readByteLimit show adFieldTruncated, which the byte
        // reads check.
        const int32_t cursor = readForward ? ado::adOpenForwardOnly : ado::adOpenStatic;
        recordset->PutCursorLocation(readForward ? ado::adUseServer : ado::adUseClient);
        recordset->PutCursorType(cursor);
        recordset->PutBinaryLimit(readByteLimit);
        recordset->Open(ado::Variant::Bstr(ToAdoText(sql)), connection, cursor, ado::adLockReadOnly,
                        ado::adCmdText);
    } catch (const ado::ComError& e) {
        XString text = BuildComErrorText(connection, e);
        PutLog(9, XString("RunQuery: While executing: ") + sql + ", " + text);
        // A connection loss or timeout in the error text comes back as a status code (1629 or
        // 12170). Every other failure is thrown, so only 0 means the query is open.
        const int code = ClassifyOracleError(text);
        if (code > 1) return code;
        text = BuildComErrorText(connection, e);
        XThrow(0, "While executing query: %s", text.CStr());
    }
    return 0;
}

int ODBCDataAccess::ClassifyOracleError(const XString& text) {
    // For example, text holding "ORA-03113" gives 1629, and text with no listed code gives 1.
    if (text.FindString("ORA-03135") != nullptr || text.FindString("ORA-03113") != nullptr) return 1629;
    if (text.FindString("ORA-12170") != nullptr) return 12170;
    return 1;
}

int ODBCDataAccess::OpenQueryStatus() { return RunQuery(BuildQuery()); }

// Only status 0 gives true.
bool ODBCDataAccess::OpenQuery() { return OpenQueryStatus() == 0; }

void ODBCDataAccess::CloseQuery() {
    // The model is cleared first, even when there is no recordset or Close fails. On a COM error
    // the recordset is kept, because the reset is never reached.
    ClearQuery();
    if (!recordset) return;
    try {
        if (recordset->GetState() == ado::adStateOpen) recordset->Close();
    } catch (const ado::ComError& e) {
        throw MakeComException(e);
    }
    recordset.reset();
}

int ODBCDataAccess::GetRecordCount() {
    if (!recordset) return 0;
    int count = -1;
    try {
        // A driver that cannot count gives -1, and a COM error here is treated the same way.
        count = recordset->GetRecordCount();
        PutLog(8, "GetRecordCount: Finishing Getting Record Count.");
    } catch (const ado::ComError& e) {
        PutLog(8, XString("GetRecordCount: ") + BuildComErrorText(connection, e));
        count = -1;
    }
    PutLog(8, "GetRecordCount: Validating RecordCount.");
    if (count == -1 && readForward) {
        // Counting would walk every row, the photos' bytes included, only for
        // the walk to run the statement again: a query read forward is not counted.
        PutLog(8, "GetRecordCount: The query is read forward; its rows are not counted.");
        return -1;
    }
    // The manual count walks every row with GetFirstRecord and GetNextRecord and leaves the cursor
    // past the last one. A caller must move back to the first record before reading.
    if (count == -1) {
        PutLog(8, "GetRecordCount: Lets determine record count manually.");
        count = 0;
        if (GetFirstRecord()) {
            ++count;
            while (GetNextRecord()) ++count;
        }
    } else {
        PutLog(8, "GetRecordCount: Driver supports RecordCount");
    }
    PutLog(8, XString("GetRecordCount: Found Record Count of ") + XString(count));
    return count;
}

namespace {

// Whether moving through the recordset fetches from the driver.
bool Fetches(const ado::Recordset& recordset) {
    // Only an open, forward-only recordset counts as fetching.
    return recordset.GetState() == ado::adStateOpen && recordset.GetCursorType() == ado::adOpenForwardOnly;
}

}  // namespace

bool ODBCDataAccess::GetFirstRecord() {
    if (!recordset) return false;
    // Away from the first row a forward-only recordset runs its statement again
    // and reads the first row: whatever fails there (the driver, memory, a
    // bogus length) must not pass for a result without rows.
    const bool fetches = Fetches(*recordset);
    try {
        // EOF and BOF together mean no rows, so MoveFirst is not tried.
        if (recordset->GetEOF() && recordset->GetBOF()) return false;
        recordset->MoveFirst();
        return !recordset->GetEOF();
    } catch (const ado::ComError& e) {
        if (fetches) throw MakeComException(e);
        // On a cursor that does not fetch, any failure is logged at level 8 and read as having no
        // first record.
        PutLog(8, XString("GetFirstRecord Error: ") + FromAdoText(e.Description()));
    } catch (const std::exception& e) {
        if (fetches) throw;
        PutLog(8, e.what());
        PutLog(8, "GetFirstRecord Error: Unknown");
    } catch (...) {
        if (fetches) throw;
        PutLog(8, "GetFirstRecord Error: Unknown");
    }
    return false;
}

bool ODBCDataAccess::GetNextRecord() {
    if (!recordset) return false;
    try {
        // A fetching cursor that is already past its end is not moved again. Its errors are
        // thrown, while other cursors just end the walk with false; exceptions other than COM
        // errors are not caught here.
        if (Fetches(*recordset) && recordset->GetEOF()) return false;
        recordset->MoveNext();
        return !recordset->GetEOF();
    } catch (const ado::ComError& e) {
        if (Fetches(*recordset)) throw MakeComException(e);
        return false;
    }
}
