// DataSetDefinition: one query of the extraction engine written down as data.
//
// A data set is a table list (alias, SIS table, required), a column list (host
// field or none for a hidden column, source alias and column or none, converter
// or none, required, optional custom field, optional engine role), a condition
// list, DISTINCT, ORDER BY, a row filter, a display name and a file name.
// ExpEngine::ExportDataSet walks it (begin the table, add tables, columns and
// conditions, write, end); ExpEngine::DeclareQuery does the middle steps alone
// for the queries that are not written as a table file (period attendance, the
// photos).
//
// Conditions and orders name their sides by alias and column. The walker always
// makes a field of its own for each side (ODBCDataAccess::AddConditionField:
// column index 0, never selected, owned by the query model until it is
// cleared), also where the data set selects the same column as a hidden
// column: the SQL text is the same, a missing optional column cannot turn into
// a null condition field, and the rule helpers (enrolment, staff selection,
// track scope) need no knowledge of which columns a data set selects. The
// hidden columns stay, as the host's queries select them.
//
// Plain values, cheap to copy; the texts are the engine's own literals.
#pragma once

#include <vector>

#include "XString.h"

class ExpEngine;

// A member function of the engine that gives the text of the current output
// column (the engine's and the inherited converters alike).
typedef XString (ExpEngine::*EngineConverter)();
// A member function of the engine that decides whether the current row is written.
typedef bool (ExpEngine::*EngineRowFilter)();

// Which engine field pointer a selected column's field is stored in, the moment
// the column is added.
enum class FieldRole {
    None,
    Key,              // ExpEngine::keyField: IsIncludedStudent, the photos
    Track,            // ExpEngine::trackField: the track-scoped keys
    PhoneExtension,   // ExpEngine::phoneExtensionField: PhoneWithExtension
    HealthTreatment,  // ExpEngine::healthTreatmentField: HealthHistoryTypeRef
    AttendanceDate,   // the change-date field of the attendance windows
};

struct DataSetTable {
    const char* alias;
    const char* table;     // passed through ExpEngine::TableName
    bool required = true;
};

struct DataSetColumn {
    const char* hostField;          // null: writes nothing into the header block
    const char* alias;              // null: no query field (the converter makes the text)
    const char* column;             // the SIS column (or the column text without a query field)
    EngineConverter converter;      // null: a hidden column
    bool required;
    FieldRole role = FieldRole::None;
    const char* customName = nullptr;   // a custom-field definition, when not null
    const char* customTitle = nullptr;
    const char* customType = nullptr;   // a CustomFieldType keyword
    const char* customFormat = nullptr; // "noformat", "email", "phone"

    // The same column, its field kept in the engine's field of that role.
    DataSetColumn As(FieldRole r) const {
        DataSetColumn c = *this;
        c.role = r;
        return c;
    }
};

// A written column without a custom field.
DataSetColumn Column(const char* hostField, const char* alias, const char* column, EngineConverter converter,
                     bool required);
// A written column with its custom-field definition.
DataSetColumn CustomColumn(const char* hostField, const char* alias, const char* column,
                           EngineConverter converter, bool required, const char* name, const char* title,
                           const char* type, const char* format);
// A selected column that writes nothing; required unless told otherwise.
DataSetColumn HiddenColumn(const char* alias, const char* column, bool required = true);

struct DataSetCondition {
    XString conjunction;       // "AND", "OR", "AND (", "AND ( " ...
    const char* leftAlias;
    const char* leftColumn;
    XString op;                // "=", "IS", "IS NOT", ">=" ...
    const char* rightAlias;    // null: the right side is value
    const char* rightColumn;
    XString value;             // SQL text written unchanged ("NULL", a quoted literal, a date literal)

    bool ComparesFields() const { return rightAlias != nullptr; }
};

// "AND" left op right, two fields.
DataSetCondition Join(const char* leftAlias, const char* leftColumn, const char* rightAlias,
                      const char* rightColumn, const char* op = "=", const char* conjunction = "AND");
// conjunction left op value, a field and an SQL text.
DataSetCondition Compare(const char* conjunction, const char* alias, const char* column, const char* op,
                         const XString& value);

typedef std::vector<DataSetCondition> ConditionList;

struct DataSetOrder {
    const char* alias;
    const char* column;
    bool descending = false;
};

struct DataSetDefinition {
    XString displayName;                 // "Terms": the progress step and the log lines
    XString fileName;                    // "Terms.grt"; empty for the queries that write no file
    std::vector<DataSetTable> tables;    // the FROM list, in order
    std::vector<DataSetColumn> columns;  // the SELECT list and the output columns, in order
    ConditionList conditions;            // the WHERE clause, in order
    std::vector<DataSetOrder> orders;    // the ORDER BY clause, in order
    bool distinct = false;               // SELECT DISTINCT while the table is written
    EngineRowFilter rowFilter = nullptr; // null: every row
};

// Appends the rows of more to list.
void AppendConditions(ConditionList& list, const ConditionList& more);

// The forms in which a data set applies the enrolment rule (ExpEngine::EnrolmentRule).
struct EnrolmentForm {
    const char* studentAlias = "S";   // the table in the student's role
    bool stuuniqJoin = true;          // false: the E.stuuniq join is left out
    ConditionList afterSchool;        // the data set's own joins, after the school number
    ConditionList beforeEntryDate;    // ... after the student joins, before the entry date
};

// The forms of the staff selection rule (ExpEngine::StaffSelectionRule).
struct StaffForm {
    const char* staffAlias = "F";     // the table whose funiq the status row joins
    ConditionList afterSchool;        // the data set's own joins, after the school number
    ConditionList beforeEntryDate;    // ... after the staff join, before the entry date
};
