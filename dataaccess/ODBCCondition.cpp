/*
 * Holds the parts of one WHERE condition; each constructor fills either secondField or value and
 * leaves the other null or empty, which tells a field comparison from a value comparison.
 */
#include "ODBCCondition.h"

ODBCCondition::ODBCCondition(const XString& text, ODBCField* field, const XString& op, ODBCField* secondField,
                             int level)
    : conjunction(text), field(field), op(op), secondField(secondField), level(level) {}

ODBCCondition::ODBCCondition(const XString& text, ODBCField* field, const XString& op, const XString& value,
                             int level)
    : conjunction(text), field(field), op(op), secondField(nullptr), value(value), level(level) {}

ODBCCondition::~ODBCCondition() = default;
