/*
 * Builds query fields that hold an unowned table pointer, the column name, an optional alias and
 * the column index; the function affixes start empty.
 */
#include "ODBCField.h"

ODBCField::ODBCField(ODBCTable* table, const XString& name, int index)
    : table(table), name(name), columnIndex(index) {}

ODBCField::ODBCField(ODBCTable* table, const XString& name, const XString& alias, int index)
    : table(table), name(name), alias(alias), columnIndex(index) {}

ODBCField::~ODBCField() = default;
