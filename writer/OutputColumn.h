// One column of the table being written: the query field it shows (not owned,
// may be null), a constant text, the converter that gives its text for the
// current row, and the command that a column without a converter carries out.
// Held by the writer's column list in declaration order.
// One thread; no locks.
#pragma once

#include <cstdint>

#include "XString.h"

class DataAccessField;
class GRXWriter;

// A member function of the task object that gives the text of the current
// output column for the current row. Converters of derived task classes are
// stored after a static_cast to this type and always called on the task object.
typedef XString (GRXWriter::*ValueConverter)();

// A member function of the task object that decides whether the current row is
// written; null writes every row.
typedef bool (GRXWriter::*RowFilter)();

// What a column without a converter does in the row loop; any other value
// writes nothing, not even a separator (a hidden column).
enum ColumnCommand : int32_t {
    kColumnHidden = 0,
    kColumnWriteText = 1,
    kColumnEndLine = 2,
    kColumnFieldCommand = 4,
};

class OutputColumn {
public:
    OutputColumn(DataAccessField* field, const XString& text, ValueConverter converter,
                 int32_t command);
    virtual ~OutputColumn();

    DataAccessField* GetField() const { return field_; }
    const XString& GetText() const { return text_; }
    ValueConverter GetConverter() const { return converter_; }
    int32_t GetCommand() const { return command_; }

private:
    DataAccessField* field_;
    XString text_;
    ValueConverter converter_;
    int32_t command_;
};
