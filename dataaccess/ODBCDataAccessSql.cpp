// The statement of the current query, date literals, the attendance windows and
// the connection string.
#include "ODBCDataAccess.h"

#include "AdoText.h"
#include "ado/ConnectionString.h"

namespace {

XString QuotedName(const XString& name, bool quote) {
    if (!quote) return name;
    return XString("\"") + name + "\"";
}

// A value as it must stand in the connection string to be read back unchanged;
// an ordinary value stays as it is.
XString ConnectionValue(const XString& value) { return FromAdoText(ado::ConnectionString::Quote(ToAdoText(value))); }

}  // namespace

XString ODBCDataAccess::BuildQuery() {
    auto trace = [this](const char* text, const XString& q) { PutLog(9, XString(text) + q); };
    XString q("SELECT ");
    if (selectDistinct) q += "DISTINCT ";

    uint32_t count = 0;
    ODBCField** fieldList = fields.GetData(&count);
    for (uint32_t i = 0; i < count; ++i) {
        const ODBCField* field = fieldList[i];
        if (i > 0) q += ", ";
        const bool function = field->functionPrefix.Length() != 0;
        if (function) q += field->functionPrefix + " ";
        q += field->table->alias + "." + QuotedName(field->name, quoteFieldNames);
        if (function) {
            if (field->functionSuffix.Length() == 0)
                q += ")";
            else
                q += XString(" ") + field->functionSuffix;
        }
        if (field->alias.Length() != 0) q += XString(" as ") + field->alias;
    }
    trace("BuildQuery: Fields Finished:\n", q);

    q += " FROM ";
    ODBCTable** tableList = tables.GetData(&count);
    for (uint32_t i = 0; i < count; ++i) {
        const ODBCTable* table = tableList[i];
        if (i > 0) q += ", ";
        q += QuotedName(table->fromName, quoteTableNames);
        if (table->alias != table->fromName) q += XString(" ") + table->alias;
        if (databaseType == kDatabaseMSSQL) q += " WITH (NOLOCK) ";
    }
    trace("BuildQuery: Tables Finished:\n", q);
    trace("BuildQuery: Join Count: 0:\n", q);
    trace("BuildQuery: Joins Finished:\n", q);

    q += " ";

    ODBCCondition** conditionList = conditions.GetData(&count);
    for (uint32_t i = 0; i < count; ++i) {
        const ODBCCondition* condition = conditionList[i];
        if (i == 0)
            q += " WHERE ";
        else
            q += XString(" ") + condition->conjunction + " ";
        q += condition->field->table->alias + "." + QuotedName(condition->field->name, quoteFieldNames) + " ";
        q += condition->op + " ";
        if (condition->secondField != nullptr)
            q += condition->secondField->table->alias + "." +
                 QuotedName(condition->secondField->name, quoteFieldNames);
        else
            q += condition->value;
        trace("BuildQuery: Conditions:\n", q);
    }
    trace("BuildQuery: Conditions Finished:\n", q);

    ODBCOrder** orderList = orders.GetData(&count);
    for (uint32_t i = 0; i < count; ++i) {
        const ODBCField* field = orderList[i]->field;
        q += i == 0 ? " ORDER BY " : ", ";
        if (field->alias.Length() != 0)
            q += field->alias;
        else
            q += field->table->alias + "." + QuotedName(field->name, quoteFieldNames);
        if (orderList[i]->descending) q += " DESC";
    }
    trace("BuildQuery: Orders Finished:\n", q);
    trace("BuildQuery Finished:", q);
    return q;
}

XString ODBCDataAccess::SQLDate(const XDate& date, DatabaseType) {
    // Every type this system reaches takes the ISO date in quotes.
    return XString("'") + date.Format("YYYY-MM-DD") + "'";
}

void ODBCDataAccess::FilterAttendance(const XDate& from, const XDate& to) {
    if (changeDateField == nullptr) LogAndThrow(5, "FilterAttendance: There is no change date set! So cannot filter.");
    while (attendanceFilterCount > 0) {
        uint32_t count = conditions.Count();
        if (count == 0) break;
        ODBCCondition* last = conditions.At(count - 1);
        conditions.RemoveAt(count - 1);
        delete last;
        --attendanceFilterCount;
    }
    attendanceFilterCount = 0;
    // An open end adds no condition: a null date would read as 1900-01-01.
    if (!from.IsNull() && from != XDate(0)) {
        AddCondition("AND", changeDateField, ">=", SQLDate(from, 0), 0);
        ++attendanceFilterCount;
    }
    // The window reads its last day whole: a server that stores a time of day
    // (a datetime, a timestamp, a text date) holds 10:00 of that day after the
    // day itself, so the bound is the day after, excluded. The calendar's last
    // day has no day after it, and nothing lies beyond it to leave out.
    if (!to.IsNull() && to != XDate(0) && to < XDate().SetYMD(9999, 12, 31)) {
        XDate dayAfter(to);
        dayAfter.Add(0, 0, 1);
        AddCondition("AND", changeDateField, "<", SQLDate(dayAfter, 0), 0);
        ++attendanceFilterCount;
    }
}

void ODBCDataAccess::ClearAttendanceFilter() {
    changeDateField = nullptr;
    attendanceFilterCount = 0;
}

const char* ODBCDataAccess::DatabaseTypeName() {
    static const char* const kNames[] = {
        "",
        "dBase IV (ODBC)",
        "dBase IV (XBase)",
        "FoxPro (ODBC)",
        "FoxPro (DBF)",
        "MSSQL",
        "MySQL",
        "SQLite",
        "DB2",
        "Access",
        "Postgres",
        "Oracle (ODBC)",
        "Oracle (OLE)",
        "Oracle Microsoft OLE (MSDAORA)",
        "Sybase (OLE)",
        "Sybase ODBC",
        "Progress",
        "Mimer",
        "Informix",
        "Top Speed",
        "Lotus Notes",
        "CA-Datacom",
    };
    if (databaseType < 0 || databaseType > kDatabaseLastType) return "";
    return kNames[databaseType];
}

XString ODBCDataAccess::BuildConnectionString(const XString& source, const char* user, const char* pwd) {
    PutLog(8, XString("Build Connection String for: ") + DatabaseTypeName());
    if (databaseType == kDatabaseUnknown) {
        const char* message = "Can't build connection string for unknown database type.";
        PutLog(8, message);
        throw XException(message, 0);
    }
    if (databaseType != kDatabaseMSSQL) {
        const char* message = "Database type not yet defined for BuildConnectionString, please define.";
        PutLog(8, message);
        throw XException(message, 0);
    }
    XString dsn = source;
    XString database;
    const uint32_t split = source.Find(';');
    if (split < source.Length()) {
        dsn = source.Left(split);
        database = source.Mid(split + 1);
        database.Trim();
    }
    // The DSN stays as given, blanks included; only a quote character in it
    // would change how the string is read.
    if (dsn.Find('"') < dsn.Length() || dsn.Find('\'') < dsn.Length()) dsn = ConnectionValue(dsn);
    XString result = XString("Provider=MSDASQL;Persist Security Info=False;Data Source=") + dsn;
    if (database.Length() != 0) result += XString(";Database=") + ConnectionValue(database);
    const XString userText(user);
    const XString passwordText(pwd);
    if (userText.Length() != 0) {
        result += XString(";User ID=") + ConnectionValue(userText);
        if (passwordText.Length() != 0) result += XString(";Password=") + ConnectionValue(passwordText);
    } else {
        result += ";Trusted_Connection=yes";
    }
    result += ";";
    return result;
}
