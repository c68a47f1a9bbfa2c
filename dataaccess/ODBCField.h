// ODBCField: one column of a SIS table in the current query.
//
// A field of the SELECT list carries its 0-based position there (the column
// index), which is also its ordinal in the result set: the typed reads find the
// value by it. A field that only names a column of a join or filter condition
// has index 0 and is in no list. The table is not owned.
#pragma once

#include "DataAccessField.h"

class ODBCTable;

class ODBCField : public DataAccessField {
public:
    ODBCField(ODBCTable* table, const XString& name, int index);
    ODBCField(ODBCTable* table, const XString& name, const XString& alias, int index);
    ~ODBCField() override;

    // The SIS column name.
    XString& GetName() override { return name; }

    void SetFunctionPrefix(XString prefix) { functionPrefix = prefix; }
    void SetFunctionSuffix(XString suffix) { functionSuffix = suffix; }

    ODBCTable* table;        // the column's table; not owned
    XString name;            // the SIS column
    XString alias;           // written after " as "; empty for none
    int columnIndex;         // position in the SELECT list and ordinal in the result
    XString functionPrefix;  // written before the column; empty for none
    XString functionSuffix;  // written after the column; empty for none
};
