/*
 * Holds one output column's field pointer, constant text, converter and command; the destructor
 * leaves the field alone.
 */
#include "OutputColumn.h"

OutputColumn::OutputColumn(DataAccessField* field, const XString& text, ValueConverter converter,
                           int32_t command)
    : field_(field), text_(text), converter_(converter), command_(command) {}

OutputColumn::~OutputColumn() = default;
