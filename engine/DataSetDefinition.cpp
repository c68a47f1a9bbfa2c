/*
 * Builds the plain values a data set is written with: written, custom and hidden columns,
 * field-to-field and field-to-value conditions, plus appending one condition list to another. The
 * column helpers leave the role as None, and all but CustomColumn leave the custom members null.
 * ExpEngine's walker then reads these values in list order.
 */
#include "DataSetDefinition.h"

DataSetColumn Column(const char* hostField, const char* alias, const char* column, EngineConverter converter,
                     bool required)
{
    DataSetColumn c{hostField, alias, column, converter, required};
    return c;
}

DataSetColumn CustomColumn(const char* hostField, const char* alias, const char* column,
                           EngineConverter converter, bool required, const char* name, const char* title,
                           const char* type, const char* format)
{
    DataSetColumn c{hostField, alias, column, converter, required};
    c.customName = name;
    c.customTitle = title;
    c.customType = type;
    c.customFormat = format;
    return c;
}

DataSetColumn HiddenColumn(const char* alias, const char* column, bool required)
{
    // A null host field and a null converter make the column hidden: it is selected but writes
    // nothing.
    DataSetColumn c{nullptr, alias, column, nullptr, required};
    return c;
}

DataSetCondition Join(const char* leftAlias, const char* leftColumn, const char* rightAlias,
                      const char* rightColumn, const char* op, const char* conjunction)
{
    return DataSetCondition{XString(conjunction), leftAlias, leftColumn, XString(op), rightAlias, rightColumn,
                            XString()};
}

DataSetCondition Compare(const char* conjunction, const char* alias, const char* column, const char* op,
                         const XString& value)
{
    // A null right alias marks the right side as the value text, so ComparesFields is false.
    return DataSetCondition{XString(conjunction), alias, column, XString(op), nullptr, nullptr, value};
}

void AppendConditions(ConditionList& list, const ConditionList& more)
{
    list.insert(list.end(), more.begin(), more.end());
}
