// ODBCCondition: one element of the WHERE clause of the current query.
//
// The field is compared by the operator either with a second field or, when
// there is none, with a value: SQL text written unchanged (a quoted literal, a
// date literal, a number, "NULL"). The conjunction joins the condition to the
// one before it and is not written for the first. Parentheses come from the
// conjunction and value texts the caller gives. Fields are not owned.
#pragma once

#include "XString.h"

class ODBCField;

class ODBCCondition {
public:
    ODBCCondition(const XString& text, ODBCField* field, const XString& op, ODBCField* secondField, int level);
    ODBCCondition(const XString& text, ODBCField* field, const XString& op, const XString& value, int level);
    virtual ~ODBCCondition();

    XString conjunction;      // "AND", "OR", "AND (" ...
    ODBCField* field;         // left side; never null
    XString op;               // "=", ">=", "IS" ...
    ODBCField* secondField;   // right side of a field comparison, else null
    XString value;            // right side of a value comparison, else empty
    int level;                // nesting level; 0 throughout this system
};
