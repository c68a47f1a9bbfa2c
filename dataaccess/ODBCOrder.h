// ODBCOrder: one element of the ORDER BY clause of the current query. The field
// is not owned.
#pragma once

class ODBCField;

class ODBCOrder {
public:
    ODBCOrder(ODBCField* field, bool descending);
    virtual ~ODBCOrder();

    ODBCField* field;
    bool descending;
};
