// What the SIS catalog says: whether tables and columns exist, and the schema log.
#include "ODBCDataAccess.h"

#include "AdoText.h"
#include "ado/Fields.h"

namespace {

// A name as an SQL string literal's content: every single quote doubled.
XString Literal(const XString& name) {
    XString text;
    // For example, O'Brien becomes O''Brien, so the name cannot end the literal early.
    for (uint32_t i = 0; i < name.Length(); ++i) {
        text += XString(name[i]);
        if (name[i] == '\'') text += "'";
    }
    return text;
}

// Gives a name for a field's type code as GetType returns it; any code not listed reads
// "UNKNOWN!".
const char* TypeName(int32_t type) {
    switch (type) {
        case 0: return "Empty";
        case 2: return "SmallInt";
        case 3: return "Integer";
        case 4: return "Single";
        case 5: return "Double";
        case 6: return "Currency";
        case 7: return "Date";
        case 8: return "BSTR";
        case 9: return "Dispatch";
        case 10: return "Error";
        case 11: return "Boolean";
        case 12: return "Variant";
        case 13: return "Unknown";
        case 14: return "Decimal";
        case 16: return "TinyInt";
        case 17: return "UnsignedTinyInt";
        case 18: return "UnsignedSmallInt";
        case 19: return "UnsignedInt";
        case 20: return "Big Int";
        case 21: return "UnsignedBigInt";
        case 64: return "File Time";
        case 72: return "GUID";
        case 128: return "Binary";
        case 129: return "Char";
        case 130: return "WChar";
        case 131: return "Numeric";
        case 132: return "User Defined";
        case 133: return "DBDate";
        case 134: return "DBTime";
        case 135: return "DBTimeStamp";
        case 136: return "Chapter";
        case 138: return "Prop Variant";
        case 139: return "Var Numeric";
        case 200: return "VarChar";
        case 201: return "LongVarChar";
        case 202: return "VarWChar";
        case 203: return "LongVarWChar";
        case 204: return "VarBinary";
        case 205: return "LongVarBinary";
        case 8192: return "Array";
        default: return "UNKNOWN!";
    }
}

// LogSchema reads the table name as column 0 and the column name as column 1 of each row.
const char kSchemaQuery[] =
    "SELECT sysobjects.name as table_name, syscolumns.name as column_name FROM syscolumns JOIN sysobjects ON "
    "syscolumns.id=sysobjects.id";

}  // namespace

int ODBCDataAccess::CountCatalogRows(const XString& sql, const char* check, bool fieldCheck) {
    std::shared_ptr<ado::Recordset> own;
    try {
        // The check opens its own forward-only recordset, so the open query's recordset is not
        // closed or moved.
        own = CreateRecordset();
        own->Open(ado::Variant::Bstr(ToAdoText(sql)), connection, ado::adOpenForwardOnly, ado::adLockReadOnly,
                  ado::adCmdText);
        if (fieldCheck) {
            PutLog(8, "Query Succeeded.");
            PutLog(8, "Check Result Count.");
        }
        // The count reads the current recordset: the check's own stands in for it.
        std::shared_ptr<ado::Recordset> kept = recordset;
        recordset = own;
        int count = 0;
        try {
            // GetRecordCount reads only the member recordset, so the check's recordset is put in
            // its place for the count. The old one is put back on both the failing and the normal
            // path.
            count = GetRecordCount();
        } catch (...) {
            recordset = kept;
            throw;
        }
        recordset = kept;
        own->Close();
        return count;
    } catch (const ado::ComError& e) {
        // A failed check raises an error rather than returning a count of 0.
        const XString text = BuildComErrorText(connection, e);
        // Only a check that ran and found nothing may mean "missing": a failing
        // one must not drop a column from every file.
        LogAndThrow(2, XString(check) + " failed: " + text);
    } catch (const XException&) {
        throw;
    } catch (...) {
        LogAndThrow(2, fieldCheck ? "Unknown Error in DoFieldExists" : "Unknown Error occured in DoTableExists");
    }
}

bool ODBCDataAccess::TableExists(const XString& tableName) {
    PutLog(9, XString("Table Exists query:") + tableName);
    // The match ignores case through UPPER; xtype 'U' and 'V' limit it to user tables and views.
    const XString sql =
        XString("SELECT name FROM sysobjects WHERE (xtype = 'U' OR xtype = 'V') AND UPPER(name) = UPPER('") +
        Literal(tableName) + "')";
    PutLog(9, XString("Table Exists query:") + sql);
    // Any matching row counts as the table existing.
    return CountCatalogRows(sql, "Table Exists query", false) > 0;
}

bool ODBCDataAccess::FieldExists(const XString& tableName, const XString& columnName) {
    // Both names go through Literal before they are placed inside the quotes.
    const XString sql = XString(
                            "SELECT syscolumns.name FROM syscolumns JOIN sysobjects ON syscolumns.id=sysobjects.id "
                            "WHERE UPPER(sysobjects.name) = UPPER('") +
                        Literal(tableName) + "') AND UPPER(syscolumns.name) = UPPER('" + Literal(columnName) + "')";
    PutLog(9, XString("Field Exists query:") + sql);
    const int count = CountCatalogRows(sql, "Field Exists query", true);
    if (count > 0) {
        PutLog(8, "Field Valid.");
        return true;
    }
    PutLog(8, XString("Query RecordCount = ") + XString(count));
    return false;
}

bool ODBCDataAccess::CheckTable(const XString& text, const XString& tableName, bool keep) {
    const bool wasConnected = IsConnected();
    // Without a connection, this connects with text, and it disconnects afterwards unless keep is
    // set.
    if (!wasConnected) Connect(text);
    bool result = false;
    try {
        result = TableExists(tableName);
    } catch (...) {
        // On a failing check, the same disconnect runs with its own XException swallowed, so the
        // check's failure is what propagates.
        if (!wasConnected && !keep) {
            try {
                Disconnect();
            } catch (const XException&) {
            }
        }
        throw;
    }
    if (!wasConnected && !keep) Disconnect();
    return result;
}

bool ODBCDataAccess::LogSchema() {
    PutLog(7, "Logging Schema...");
    PutLog(7, kSchemaQuery);
    // The status RunQuery returns is not looked at here.
    RunQuery(kSchemaQuery);
    const int count = GetFieldCount();
    for (int i = 0; i < count; ++i) PutLog(7, GetFieldName(i) + " - " + GetFieldTypeName(i));
    if (GetFirstRecord()) {
        do {
            ado::Fields columns = recordset->GetFields();
            // Column 0 and column 1 are the two named in kSchemaQuery.
            XString table = TranslateText(columns.GetItem(ado::Variant::I2(0)).GetValue());
            XString column = TranslateText(columns.GetItem(ado::Variant::I2(1)).GetValue());
            PutLog(7, table + "::" + column);
        } while (GetNextRecord());
    }
    // CloseQuery also clears the whole query model, so any query built before this call is lost.
    CloseQuery();
    return true;
}

// Gives the column count of the open recordset, or 0 when there is none; a COM error is rethrown
// as the code's own exception.
int ODBCDataAccess::GetFieldCount() {
    if (!recordset) return 0;
    try {
        return recordset->GetFields().GetCount();
    } catch (const ado::ComError& e) {
        throw MakeComException(e);
    }
}

XString ODBCDataAccess::GetFieldName(int ordinal) {
    if (!recordset) return XString();
    // The ordinal is cut to 16 bits to index the fields, as GetAdoField does.
    return FromAdoText(recordset->GetFields().GetItem(ado::Variant::I2(static_cast<int16_t>(ordinal))).GetName());
}

XString ODBCDataAccess::GetFieldTypeName(int ordinal) {
    if (!recordset) return XString();
    return TypeName(recordset->GetFields().GetItem(ado::Variant::I2(static_cast<int16_t>(ordinal))).GetType());
}
