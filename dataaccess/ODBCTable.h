// ODBCTable: one SIS table of the FROM list of the current query.
//
// The FROM name is what the statement names; the table name is what the column
// check asks the catalog about; every column of the table is qualified with the
// alias, which is the FROM name when none is given. Owned by the query model's
// table list.
#pragma once

#include "DataAccessTable.h"

class ODBCTable : public DataAccessTable {
public:
    // FROM name and table name are both name.
    ODBCTable(const XString& name, const XString& alias);
    ODBCTable(const XString& fromName, const XString& name, const XString& alias);
    ~ODBCTable() override;

    // The FROM name.
    XString& GetName() override { return fromName; }

    XString fromName;   // written into the FROM list
    XString tableName;  // the SIS table the column check asks about
    XString alias;      // qualifies the table's columns; never empty for a non-empty name
};
