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
// Driven by one thread. While WriteAttendanceTable reads its windows, a second
// thread (a SerialWorker) stores the rows: it has the cache connection, its
// row statements and the deferred log lines to itself until the reading
// thread drains it, and is joined before the reading thread touches them
// again, on every path. No other locks.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "BridgeTaskBase.h"
#include "XFileReplacement.h"
#include "OutputColumn.h"
#include "SISExpCustomFieldList.h"
#include "SISExpHeader.h"
#include "XFileSpec.h"
#include "XVersion.h"
#include "database.h"

class SerialWorker;

class DataAccessField;
class XFile;
class XTextFile;

class GRXWriter : public BridgeTaskBase {
public:
    GRXWriter();
    ~GRXWriter() override;

    // ---- Operations the data-access layer implements ----------------------
    virtual void FilterAttendance(const XDate& from, const XDate& to) = 0;
    virtual void ClearAttendanceFilter() = 0;
    // Writes the changed cached attendance rows into the open update file.
    virtual void CreateAttendanceFromDB() = 0;
    // The text the SIS holds in the current column's field, as it is (for
    // the log: a value no converter could read); empty text by default.
    virtual XString GetCurrentFieldText() { return XString(); }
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
    // Declared and defined by that part of the writer (GRXWriterConfigChange.cpp,
    // GRXWriterCache.cpp, GRXWriterPeriodAttendance.cpp, GRXWriterUpdate.cpp);
    // keep it at the end of the class.
public:
    // -- Configuration change (GRXWriterConfigChange.cpp) --
    // The writer's start of an extraction: the global folder recorded last,
    // the configuration-change test and, on a change, the clean-up; both
    // recorded update dates are forgotten then. Then the check of the cache.
    virtual void StartGRXWriter();
    // True when a compared setting differs from SchoolConfig.xml (letter case
    // ignored) or the file does not hold all fourteen settings.
    bool ConfigurationChanged();
    // The district of the earlier runs, as a complete SchoolConfig.xml (one
    // the change test compares with) records it: false, *recorded untouched,
    // when there is no such file.
    bool RecordedDistrict(XString* recorded);
    // Deletes what earlier runs left for the update mode in folder. Throws
    // when something cannot be deleted, the attendance cache included.
    void DeleteUpdateFiles(XFileSpec folder);
    // Records the run's configuration in SchoolConfig.xml.
    void WriteSchoolConfig();

    // -- The attendance cache, Attendance.db (GRXWriterCache.cpp) --
    // Opens (creating it when missing) "Attendance/Attendance.db" under folder,
    // or under the GRX folder when folder does not exist; an open cache stays
    // as it is. False when it cannot be opened.
    bool SetAttendanceDatabase(const char* folder);
    // Creates DAILY_ATT or PERIOD_ATT (other names: nothing); false when the
    // engine refused, also because the table exists.
    bool CreateAttendanceTable(const char* table);
    // Empties newcode of every row dated from through through (both days
    // included); throws on failure. Rows after through are left as they are,
    // and the cache's latest date among them is logged.
    void BlankNewCodeInSQLiteDB(const char* table, const XDate& from, const XDate& through);
    // Gives the rows without a header name (NULL or empty) the table's default
    // header name, which the export counts them under, so that a row read now
    // meets them under its key; throws on failure.
    void NameDefaultHeaderRows(const char* table);
    // Whether the table may be dropped: false only when UPDATECONFIG records
    // for element an update less than 12 hours ago.
    virtual bool CheckUpdateConfig(const char* element);
    void DropAttendanceTable(const char* table);
    // In a run with the attendance update, a cache that is there but that
    // SQLite cannot read through (random bytes, cut short, a folder in its
    // place) fails the run, naming the file, before anything is written; the
    // file is left as it is.
    void CheckAttendanceDatabase();
    // In a run with the attendance update, the cache is the run's memory only
    // while its record (CACHE_RECORD: the school, the update it was last
    // brought up to, the number of PERIOD_ATT rows) matches: the run's school,
    // the table's row count, and an update not older than the one
    // SchoolConfig.xml records. Opens the cache the run keeps to its end (the
    // connection and a descriptor of the file, so that its inode cannot pass
    // to another file). A cache without a matching record is lost: with an
    // update date recorded, both update dates are forgotten, so the whole
    // school year is read and sent again, with a level-4 warning; the rows it
    // holds go in the same transaction. The update files waiting for the host
    // stay.
    void CheckCacheRecord();
    // Where the run uses the cache after its start (attendance opens it, the
    // export, the update file's name): fails the run (throws XException) when
    // the file at the cache's path is not the one the run holds, or the
    // record or the row count is not what the run left there (the record is
    // read through a connection of its own; with record false, only the file
    // is checked: the run's connection may hold a write lock then).
    void CheckHeldCache(bool record = true);
    // Writes the record into the cache's current transaction (or on its own):
    // the run's school, update (what SchoolConfig.xml records at the end of
    // this run when update is true, else the update the cache stands for) and
    // PERIOD_ATT's row count. Throws on failure, naming the cache and the
    // cause (a lock as the engine's BusyError).
    void WriteCacheRecord(bool update);
    // The transaction WriteCacheRecord wrote into has committed: its record is
    // what the run expects in the cache from now on.
    void CacheRecordCommitted();
    // Closes the cache and deletes its file (and SQLite's files beside it)
    // under the GRX folder; throws when one cannot be deleted.
    void DeleteAttendanceDatabase();
    bool AttendanceTableExists(sqlite::Database* db, const char* name);
    // The same for the writer's own cache (the export of the cached rows asks it).
    bool AttendanceTableExists(const char* name);
    sqlite::Database* GetAttendanceDatabase() { return &attendanceDatabase; }

    // -- Writing period attendance (GRXWriterPeriodAttendance.cpp) --
    // Opens the cache (the one the run's start kept when its record matched,
    // checked again: CheckHeldCache) and its table, moves the update date that the
    // run's start left back by the overlap days, and begins the table whose
    // fields the caller declares. Throws when the cache or the table cannot be
    // had.
    void StartAttTable(const char* table, bool blank, bool addDay);
    // Blanks the re-read span and reads the declared query window by window
    // into the cache, in one transaction. Throws (after committing what was
    // written; after a lost cache, after rolling it back) when a window cannot
    // be read or a row cannot be stored. Warns at level 4 when the school
    // dates lie more than 400 days apart.
    void WriteAttendanceTable(const XDate& schoolStart, const XDate& schoolEnd, RowFilter filter,
                              bool extendLastWindow);
    // Update the cached row, or insert it when there is none; the change
    // count, 0 when nothing was written, -1 after a logged failure.
    int UpsertAttendanceRow(const char* table, const XString& stdkey, const XDate& date, const XString& key,
                            const XString& keyHeader, const XString& code, const XString& reason,
                            const XString& excused, const XString& absent, const XString& tardy,
                            const XString& truant, const XString& discipline);
    int InsertAttendanceRow(const char* table, const XString& stdkey, const XDate& date, const XString& key,
                            const XString& keyHeader, const XString& code, const XString& reason,
                            const XString& excused, const XString& absent, const XString& tardy,
                            const XString& truant, const XString& discipline);

    // -- The update file, "Update YYYYMMDDHHNNSS.GRU" (GRXWriterUpdate.cpp) --
    // Update mode, start time, OpenUpdateFile.
    virtual void StartUpdate(XTextFile* file);
    // Opens file under the temporary name of a new update file, stamped by
    // NewUpdateStamp, and writes the banner, the pragmas and the heading.
    void OpenUpdateFile(XTextFile* file);
    void WriteUpdatePragma(XFile* file);
    // The data layer's CreateAttendanceFromDB: the changed cached rows.
    void ExportAttendanceFromDB();
    void WriteCurrentHeader(XFile* file);
    void WriteHeaderEnd(XFile* file);
    // The timing block, then the file gets its update-file name; nothing when
    // no update file is open. With marks pending in the cache, the file waits
    // on the disk under its pending name while CommitAttendanceMarks runs; a
    // file whose marks' transaction ended before its commit is never named.
    virtual void EndUpdate();
    // Commits the marks of the exported rows; the data layer makes them.
    virtual void CommitAttendanceMarks();
    // Whether the export opened a transaction for its marks that has not
    // ended; the data layer makes them.
    virtual bool AttendanceMarksOpened() const { return false; }
    // The update file of a failed run never gets its name: its temporary file
    // goes (its rows stay unmarked in the cache and go out with the next run),
    // unless it waits under its pending name for the next run to decide.
    void AbandonRun() override;

protected:
    sqlite::Database attendanceDatabase;  // Attendance.db; closed until SetAttendanceDatabase
    // Attendance/Attendance.db under the GRX folder.
    XFileSpec CacheFile() const;
    XString createTableFailure;           // why the last CreateAttendanceTable failed, for the run's error

private:
    struct AttendanceRow;
    struct CacheValues;
    int InsertCacheValues(const char* table, const CacheValues& values);
    bool OpenAttendanceDatabase(sqlite::Database& db, const char* folder);
    bool CheckUpdateConfig(sqlite::Database& db, const char* element);
    void DropAttendanceTable(sqlite::Database& db, const char* table);
    // The DROP itself, once the drop is allowed.
    void DropTable(sqlite::Database& db, const char* table);
    // What an attendance column is to the cache, from its header name.
    enum class AttendanceRole : uint8_t {
        kStudent, kDate, kPeriodKey, kTimeFrameKey, kCode, kReason, kStartPeriod, kEndPeriod, kStartTimeSlot,
        kEndTimeSlot, kExcused, kAbsent, kTardy, kTruant, kExcusedAbsent, kUnexcusedAbsent, kExcusedTardy,
        kUnexcusedTardy, kDiscipline, kUnsupported
    };
    struct AttendanceColumn {
        OutputColumn* column;
        ValueConverter converter;
        AttendanceRole role;
        XString declared;  // the header field's name as declared
    };
    // Works out the roles of the output columns of the current header; the
    // rows of a window then go by the roles alone.
    void FixAttendanceColumns();
    // The current SIS row into the cache; false when its date cannot be read
    // (the row is then counted and left out).
    bool WriteAttendanceRow(const char* table);
    // Stores the row, or queues it for the cache writer while one runs.
    void StoreAttendanceRow(const char* table, const AttendanceRow& row);
    void StoreAttendanceRowNow(const char* table, const AttendanceRow& row);
    // Hands the queued rows to the cache writer; false once the writer has failed.
    bool PostAttendanceRows(const char* table);
    // The cache writer's log lines wait until the reading thread takes them
    // (FlushCacheLog): the log belongs to that thread.
    void CacheLog(int level, const XString& text);
    void FlushCacheLog();
    // Logs an untested or unsupported attendance header once in the writer's life.
    void WarnHeader(const XString& text);
    // The statements that write a cached row: the UPDATE, the INSERT, and
    // the INSERT that updates the row its key finds already (one statement
    // for both cases, what a run mostly uses).
    enum RowStatement { kUpdateRow, kInsertRow, kUpsertRow };
    // Runs one of them on a row of table with the values bound in parameter
    // order; the statements are prepared once per table.
    void StepRowStatement(const char* table, RowStatement which, const XString* const values[], int count);
    // The same with the values as C strings, which stay unchanged until the next row.
    void StepRowStatement(const char* table, RowStatement which, const char* const values[], int count);
    void ReleaseRowStatements();
    // A row statement failed with e (called while e is handled): another
    // process's lock is rethrown, for the run to say the cache is held;
    // otherwise SQLite's text is kept for the row's error.
    void RowStatementFailed(const XException& e);
    // The stamp "YYYYMMDDHHNNSS" of a new update file: the latest of now, the
    // second after the newest stamp in the GRX folder's names, and the second
    // after the last stamp this cache gave; logged at level 4 when that is
    // later than now. Throws when no second follows (9999-12-31 23:59:59).
    XString NewUpdateStamp();
    // The heading above the table blocks, in the import file and the update file alike.
    void WriteImportFilesHeading(XFile* file);

    // The row statements belong to attendanceDatabase and are released before
    // it closes (declared after it, so also destroyed before it).
    std::unique_ptr<sqlite::Query> updateRowStatement;
    std::unique_ptr<sqlite::Query> insertRowStatement;
    std::unique_ptr<sqlite::Query> upsertRowStatement;
    // The table's key is not one SQLite can name in an upsert (a cache made
    // elsewhere): rows go through the UPDATE and the INSERT.
    bool upsertUnavailable = false;
    XString rowStatementTable;   // the table they were prepared for
    bool blankPending = false;   // StartAttTable asked for blanking; WriteAttendanceTable does it
    std::vector<AttendanceColumn> attendanceColumns;  // FixAttendanceColumns
    // While WriteAttendanceTable reads: the rows read and not yet handed to the
    // cache writer, the writer (a thread that owns the cache connection
    // meanwhile), and its log lines.
    std::vector<AttendanceRow>* rowBatch = nullptr;
    SerialWorker* rowWorker = nullptr;
    bool cacheLogDeferred = false;
    std::vector<std::pair<int, XString>> deferredCacheLog;
    // Why the last row that could not be stored failed (SQLite's text), for the run's error.
    XString rowFailure;
    // WriteAttendanceTable's transaction is meant to be open.
    bool cacheTransactionOpen = false;
    // SQLite rolled that transaction back after a failure (a full disk, an I/O
    // error): what ran after it would commit piece by piece.
    bool CacheTransactionLost() const;
    // Names of the header joined into the header-name lists in this window.
    bool attendanceNamesJoined = false;
    // The last date text of the attendance rows and what it reads as: rows
    // come in runs of one date.
    XString attendanceDateText;
    XDate attendanceDate;
    // Rows of the window left out because their date cannot be read, with the
    // first few of them ("student key: text") for the log; and apart from them
    // the rows without a date at all ("student key").
    int unreadableDates = 0;
    XString unreadableDateSamples;
    int missingDates = 0;
    XString missingDateSamples;
    // What the run knows of its cache: the descriptor of the file it holds
    // (-1 while none), the record it expects there, and whether the cache
    // carries that record (the start found it matching, or the run wrote it).
    struct CacheRecord {
        XString school;
        XString updated;  // "yyyy-mm-dd hh:nn:ss", empty for none
        int64_t rows = -1;
        // Counts the record's writes: a copy of the same cache taken before
        // the run's last commit names the same update and may count as many
        // rows, but never carries the same generation.
        int64_t generation = 0;
        // The stamp of the last update file whose rows the cache marked,
        // "YYYYMMDDHHNNSS"; empty for none (a record written before it was kept).
        XString stamp;
    };
    int heldCacheFile = -1;
    CacheRecord expectedRecord;
    bool cacheRecordKept = false;
    // The update SchoolConfig.xml recorded at the run's start, as the record
    // names updates; a lost cache stands for it once it is read again.
    XString startUpdate;
    // The start found no matching record: the windows' transaction empties
    // PERIOD_ATT before it reads the whole year into it.
    bool emptyCachePending = false;
    // The run's school, as the record names it.
    XString CacheSchoolKey() const;
    // The update SchoolConfig.xml is given at the end of this run, as the record names it.
    XString RecordedUpdate() const;
    // Holds the cache file at path open from now on; 0, or the errno of the
    // open that failed.
    int HoldCacheFile(const XString& path);
    void ReleaseCacheFile();
    // Reads the record and PERIOD_ATT's row count through db into record; the
    // text of what is wrong with the cache (empty when nothing) is returned:
    // the middle of the lost-cache warning.
    XString ReadCacheRecord(sqlite::Database& db, CacheRecord& record);
    void WriteCacheRecordNow(bool update);
    // Throws the error of a cache removed or replaced unless the file at the
    // cache's path is the one the run holds.
    void CheckHeldCacheFile();
    // The record WriteCacheRecord put into the transaction not yet committed,
    // and what the run expects once that transaction has committed.
    CacheRecord pendingRecord;
    // What SchoolConfig.xml gets at the end of the run: the update's date, and
    // its date and time (null when there is none), a day early.
    XDate SchoolConfigUpdateDate() const;
    XDateTime SchoolConfigUpdateDateTime() const;
    // An update as the record names it, "yyyy-mm-dd hh:nn:ss" (textual order
    // is time order): the date and time, else the date at midnight, else empty.
    static XString UpdateStamp(const XDate& date, const XDateTime& dateTime);
    // SchoolConfig.xml records an update date (not forgotten since).
    bool UpdateDateRecorded() const;
    // The run's start found the cache lost and forgot the update date
    // SchoolConfig.xml records: the whole year is read, and a run that fails
    // while reading it keeps none of it.
    bool rereadAfterLostCache = false;
    XString updateStamp;         // the open update file's stamp, in its name and its pragma
    XString updateFileName;      // the name the open update file gets when it is complete
    // The open update file's temporary name; a run that fails before EndUpdate
    // leaves no update file, and the temporary file goes with the writer.
    std::unique_ptr<XFileReplacement> updateReplacement;
    // Gives the update file the name it was opened for, or, when something
    // took that name meanwhile, the next free later one (a bounded number of
    // tries). Throws when naming fails; a file under its pending name stays.
    void NameUpdateFile();
    // At the start: names each update file that waits under its pending name
    // and whose marks the cache's record vouches for (a file named already
    // loses its pending name), and removes the others, flushed to the disk
    // before the cache's next commit. Throws when a name, a removal or a flush
    // fails; the files stay as they are.
    void NamePendingUpdateFiles();
    // Flushes a folder's entries; throws, saying what came before ("after"),
    // when that fails.
    static void FlushFolderAfter(const XFileSpec& folder, const XString& after);
};

// The next date window of an attendance table (seven days sharing their
// boundary days, up to today, the school end at most); true for the last one.
bool NextDateWindow(XDate& cursor, XDate& windowStart, XDate& windowEnd, const XDate& schoolStart,
                    const XDate& schoolEnd, bool extendLastWindow);
// The end of the last window that NextDateWindow gives from cursor on, a day
// later with addDay (as the windows' queries are given it).
XDate LastWindowEnd(XDate cursor, const XDate& schoolStart, const XDate& schoolEnd, bool extendLastWindow,
                    bool addDay);

// Deletes each output column and empties the vector.
void DeleteOutputColumns(XVector<OutputColumn>* columns);
