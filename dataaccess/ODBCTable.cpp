/*
 * Builds FROM-list tables; the two-name constructor delegates with equal FROM and table names.
 */
#include "ODBCTable.h"

ODBCTable::ODBCTable(const XString& name, const XString& alias)
    : ODBCTable(name, name, alias) {}

ODBCTable::ODBCTable(const XString& fromName, const XString& name, const XString& alias)
    : fromName(fromName), tableName(name), alias(alias) {
    // An empty alias falls back to the FROM name for qualifying columns.
    if (this->alias.Length() == 0) this->alias = fromName;
}

ODBCTable::~ODBCTable() = default;
