// The query model: tables, fields, conditions and orders of the current query.
#include "ODBCDataAccess.h"

// Goes through AddTable, which only ever creates an ODBCTable, so the static_cast holds, and a
// null from AddTable comes back as null.
ODBCTable* ODBCDataAccess::AddODBCTable(const XString& name, const XString& alias, bool required,
                                        const XString& fromName) {
    return static_cast<ODBCTable*>(AddTable(name, alias, required, fromName));
}

DataAccessTable* ODBCDataAccess::AddTable(const XString& name, const XString& alias, bool required,
                                          const XString& fromName) {
    // The catalog check runs only when the kAccessCheckSchema bit is set in accessOptions, and
    // then each call runs its own query through TableExists. A missing table that is required goes
    // to LogAndThrow; otherwise the miss is logged at level 8 and null comes back.
    if ((accessOptions & kAccessCheckSchema) != 0 && !TableExists(name)) {
        XString message = XString("Table does not exist : ") + name;
        if (required) LogAndThrow(2, message);
        PutLog(8, message);
        return nullptr;
    }
    // BuildQuery writes fromName after FROM, and writes the alias after it only when the two
    // differ.
    ODBCTable* table = fromName.Length() == 0 ? new ODBCTable(name, alias) : new ODBCTable(fromName, name, alias);
    // The tables list owns the table until ClearQuery deletes it, so the pointer returned here
    // dangles after that.
    tables.Append(table);
    return table;
}

// Both this and the custom variant go through AddColumnField; here the four custom-field parts are
// passed as null.
ODBCField* ODBCDataAccess::AddODBCField(ODBCTable* table, const XString& name, ValueConverter converter,
                                        const char* headerField, bool required, int32_t command) {
    return static_cast<ODBCField*>(
        AddColumnField(table, name, converter, headerField, required, nullptr, nullptr, nullptr, nullptr, command));
}

ODBCField* ODBCDataAccess::AddODBCCustomField(ODBCTable* table, const XString& name, ValueConverter converter,
                                              const char* headerField, bool required, const char* cfName,
                                              const char* cfTitle, const char* cfType, const char* cfFormat,
                                              int32_t command) {
    return static_cast<ODBCField*>(
        AddColumnField(table, name, converter, headerField, required, cfName, cfTitle, cfType, cfFormat, command));
}

// The table must be an ODBCTable or null, since it is cast without a check.
DataAccessField* ODBCDataAccess::AddQueryField(DataAccessTable* table, const XString& name, bool required) {
    return AddField(static_cast<ODBCTable*>(table), name, required);
}

ODBCField* ODBCDataAccess::AddField(ODBCTable* table, const XString& name, bool required) {
    if (table == nullptr) {
        XString message = XString("Table was NULL when searching for: ") + name;
        if (required) LogAndThrow(2, message);
        PutLog(8, message);
        return nullptr;
    }
    // The check looks up table->tableName, but the message names table->fromName. A required field
    // is logged at level 2 and then passed to LogAndThrow with "Required " in front.
    if ((accessOptions & kAccessCheckSchema) != 0 && !FieldExists(table->tableName, name)) {
        XString message = XString("Field does not exist : ") + name + " in table " + table->fromName;
        PutLog(required ? 2 : 8, message);
        if (required) LogAndThrow(2, XString("Required ") + message);
        return nullptr;
    }
    // Each selected field takes the next column index, so the indexes run 0, 1, 2 in the order the
    // fields were added. This matches the SELECT list BuildQuery writes from the fields list, and
    // GetAdoField reads each value by that index.
    ODBCField* field = new ODBCField(table, name, nextColumnIndex);
    ++nextColumnIndex;
    fields.Append(field);
    return field;
}

// The new field takes the source's name, but the table passed in rather than the source's. With
// prefix "MAX(" and an empty suffix, BuildQuery writes "MAX( t.col)"; a non-empty suffix is
// written in place of the ")".
ODBCField* ODBCDataAccess::AddFunctionField(ODBCTable* table, const XString& prefix, ODBCField* source,
                                            const XString& suffix, const XString& alias) {
    if (source == nullptr) LogAndThrow(2, "Source field NULL in ODBCDataAccess::AddFunctionField.");
    ODBCField* field = new ODBCField(table, source->name, alias, nextColumnIndex);
    ++nextColumnIndex;
    field->SetFunctionPrefix(prefix);
    field->SetFunctionSuffix(suffix);
    fields.Append(field);
    return field;
}

ODBCCondition* ODBCDataAccess::AddCondition(const XString& text, ODBCField* field, const XString& op,
                                            ODBCField* secondField, int level) {
    static const char* const kMethod = "ODBCDataAccess::AddCondition";
    if (field == nullptr) LogAndThrow(2, "Primary field NULL in XODBC::AddCondition.", kMethod);
    if (secondField == nullptr)
        LogAndThrow(2, XString("Second field with ") + field->name + "is NULL in XODBC::AddCondition.", kMethod);
    // The conditions list owns the new condition; Append hands back the same pointer.
    return conditions.Append(new ODBCCondition(text, field, op, secondField, level));
}

// BuildQuery writes value into the statement as it stands, so a date or text must already be
// quoted, as SQLDate does.
ODBCCondition* ODBCDataAccess::AddCondition(const XString& text, ODBCField* field, const XString& op,
                                            const XString& value, int level) {
    if (field == nullptr)
        LogAndThrow(2, "Primary field NULL in XODBC::AddCondition.", "ODBCDataAccess::AddCondition");
    return conditions.Append(new ODBCCondition(text, field, op, value, level));
}

// Condition fields are never selected, so they take index 0 and do not advance nextColumnIndex.
// They live in their own list.
ODBCField* ODBCDataAccess::AddConditionField(ODBCTable* table, const XString& name) {
    return conditionFields.Append(new ODBCField(table, name, 0));
}

// A null field is only logged at level 4 and yields null, unlike the other Add methods.
ODBCOrder* ODBCDataAccess::AddOrder(ODBCField* field, bool descending) {
    if (field == nullptr) {
        PutLog(4, "Field NULL in ODBC::AddOrder.");
        return nullptr;
    }
    return orders.Append(new ODBCOrder(field, descending));
}

void ODBCDataAccess::ClearQuery() {
    // The next query's fields start again at column 0.
    nextColumnIndex = 0;
    // The attendance filter must not keep a field that is gone.
    uint32_t index = 0;
    // The change date field is dropped only when it sits in one of the lists about to be deleted;
    // a field owned elsewhere stays set.
    if (changeDateField != nullptr &&
        (fields.Find(changeDateField, &index) || conditionFields.Find(changeDateField, &index)))
        changeDateField = nullptr;
    XVector<ODBCOrder>::DeleteAll(&orders);
    XVector<ODBCCondition>::DeleteAll(&conditions);
    XVector<ODBCField>::DeleteAll(&fields);
    XVector<ODBCField>::DeleteAll(&conditionFields);
    XVector<ODBCTable>::DeleteAll(&tables);
}
