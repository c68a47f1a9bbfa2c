// GRXWriter: the class of the task chain that turns the rows the data-access
// layer reads into the host's import files: one TAB-separated table file per
// exported table (".grt"), the main import file (".GRX") with its banner,
// pragmas, custom fields and header blocks, the update file (".GRU"),
// SchoolConfig.xml and the attendance cache.
//
// The engine drives it once per data set: BeginTable, AddColumn/AddField per
// column, WriteTable (the row loop), EndTable. The data-access classes below it
// implement the pure operations (open the query, step through its rows, its SQL
// text); the converters and row filters of the columns are member functions of
// the task object.
//
// Owns its output columns, headers, header-name lists and custom fields; the
// update file and the columns' query fields are borrowed.
// One thread; no locks.
#pragma once

#include "BridgeTaskBase.h"
#include "OutputColumn.h"
#include "SISExpCustomFieldList.h"
#include "SISExpHeader.h"
#include "XFileSpec.h"
#include "XVersion.h"

class DataAccessField;
class XFile;

class GRXWriter : public BridgeTaskBase {
public:
    GRXWriter();
    ~GRXWriter() override;

    // ---- Operations the data-access layer implements ----------------------
    virtual void FilterAttendance(const XDate& from, const XDate& to) = 0;
    virtual void ClearAttendanceFilter() = 0;
    // Writes the changed cached attendance rows into the open update file.
    virtual void CreateAttendanceFromDB() = 0;
    // Runs the current query (run true); false when it could not be run.
    virtual bool OpenTable(bool run) = 0;
    // Move to the first / next row of the open query; false when there is none.
    virtual bool GetFirstRecord() = 0;
    virtual bool GetNextRecord() = 0;
    // Forgets the current query's tables, fields and conditions.
    virtual void ClearQuery() = 0;
    // The SQL text of the current query.
    virtual XString BuildQuery() = 0;
    // The data source of the run; never null.
    virtual XString* GetDataSource() = 0;

    // ---- Hooks -------------------------------------------------------------
    // Column command 4; nothing here.
    virtual void ProcessFieldCommand(DataAccessField* field);
    // The end of an extraction: SchoolConfig.xml, the headers cleared, "Export
    // complete." and "bridge_complete". The data layer overrides it.
    virtual void FinishExtraction();
    // A full import: StartImport before the data sets, FinishImport (the main
    // GRX file) after them.
    virtual void StartImport();
    virtual void FinishImport();

    // ---- Tables, headers and columns ----------------------------------------
    // Makes name and file the current table, reports "Reading <name>..." and
    // appends a new header, which becomes current and is returned.
    SISExpHeader* BeginTable(const XString& name, const XString& file, bool safe);
    void EndTable();
    XString GetTableName() const { return currentTableName; }
    // A non-null headerField is appended to the current header; a non-null
    // cfName adds a custom field unless one of that name is listed already.
    void AddField(const char* headerField, const char* cfName = nullptr, const char* cfTitle = nullptr,
                  const char* cfType = nullptr, const char* cfFourth = nullptr);
    OutputColumn* AddColumn(DataAccessField* field, const XString& text, ValueConverter converter,
                            int32_t command);
    // Deletes the columns, forgets the current column, then ClearQuery.
    void ClearColumns();
    void ClearHeaders();

    // The column being written (converters read its field); null outside the
    // row loop's first use.
    OutputColumn* GetCurrentColumn() const { return currentColumn; }
    SISExpHeader* GetCurrentHeader() const { return currentHeader; }
    SISExpCustomFieldList& GetCustomFields() { return mainCustomFields; }

    // Runs the current query and writes each row that filter passes (null: all)
    // to the current table's file in the GRX folder, or in update mode into the
    // open update file. Returns the number of rows written. Throws XException
    // (through LogAndThrow) when the query cannot be opened or a row cannot be
    // written; a table file is replaced only once it is complete.
    int WriteTable(RowFilter filter, XString firstLine);

    // ---- The main GRX file and the blocks the update file shares -----------
    void WriteMainGRXFile();
    void WriteFileBanner(XFile* file);
    // The "#pragma" lines the writer's settings admit; stamps the export date.
    void WritePragmaBlock(XFile* file);
    // text, CR LF, CR LF; the label is not written.
    void WritePragmaLine(XFile* file, const XString& label, const XString& text);
    // End time := now; the "Timing" comment block with start, end and difference.
    void WriteTimingBlock(XFile* file);
    // Export date := now; "dd/mm/yyyy|hh:nn:ss " for log lines.
    XString LogTimeStamp();

protected:
    // A run parameter, read from the run's map (empty when absent or when no
    // run is under way).
    XString RunParam(const char* key) const;

    bool updateMode;                   // true while the update file is written
    XDateTime startTime;               // start of the import or update
    XDateTime endTime;                 // set by WriteTimingBlock
    XString exportSource;              // pragma texts; empty ones are not written
    XString schoolName;
    XString nameFormat;
    XString dateFormat;                // "mm/dd/yyyy"; date converters use it too
    XString timeFormat;                // "HH:NN:SS AA"
    XString dateTimeFormat;            // "mm/dd/yyyy HH:NN:SS AA"
    bool courseKeyInSectionKey;        // deprecated: writing the pragma block fails
    bool verify;
    bool showInfo;
    bool gradesDontCreateSections;
    bool attendanceDoesntCreateDates;  // true
    bool termsAreBins;
    XVersion minimumVersion;           // 0: no minversion pragma
    XString quotes;
    int32_t maxExpectedTimeSlots;      // 0: no pragma
    int32_t maxExpectedDays;
    int32_t maxExpectedPeriods;
    int32_t maxExpectedTerms;
    int32_t maxExpectedBins;
    SISExpCustomFieldList mainCustomFields;  // written into the main GRX file
    XString currentTableFile;
    int32_t attendanceFilterCount;     // conditions the attendance filter added
    bool untestedHeaderWarning;        // warn once about an untested attendance header
    XString currentTableName;
    XVector<XString> timeSlotHeaderNames;  // sorted; starts with "AttTimeFrameRef"; owned
    XVector<XString> periodHeaderNames;    // sorted; owned
    XString attendanceTableName;
    bool addDay;
    XVector<OutputColumn> outputColumns;   // the current table's columns, in order; owned
    OutputColumn* currentColumn;           // the column being written, or null
    XVector<SISExpHeader> headers;         // one per table begun since the last clearing; owned
    SISExpHeader* currentHeader;           // the current table's header, or null
    XFileSpec masterFile;                  // recorded in SchoolConfig.xml; never assigned here
    XFileSpec masterFolder;
    XFileSpec securityFile;
    XFileSpec globalFolder;
    XString overlapDays;                   // the "OverlapInDays" setting

    // ======== Configuration change, update file and attendance cache ========
    // Declared and defined by that part of the writer (GRXWriterUpdate.cpp,
    // GRXWriterAttendance.cpp); keep it at the end of the class.
public:
    // Records the run's configuration in SchoolConfig.xml.
    void WriteSchoolConfig();
};

// Deletes each output column and empties the vector.
void DeleteOutputColumns(XVector<OutputColumn>* columns);
