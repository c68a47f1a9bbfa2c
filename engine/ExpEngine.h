// ExpEngine: the extraction task, the end of the task chain and the one class
// that knows the Korvath SIS schema.
//
// A run (Run) connects, loads the 26 look-up tables, then, by the ExtractFlags,
// writes the 31 data sets and the main GRX file (bit 1) and the attendance
// update (bit 2), and finishes. The shell also calls the connection test, the
// district-and-school test and the three lists directly.
//
// The data sets are data (DataSetDefinition.h) walked by ExportDataSet; the
// enrolment rule, the staff selection rule and the track scope are helpers
// that give condition rows, so that every data set states only where it
// differs. Each data-set member function is defined in the file of its topic:
// ExpEngineStructure.cpp (school structure, attendance codes, period
// attendance), ExpEngineStudents.cpp, ExpEngineStaff.cpp, ExpEnginePhotos.cpp.
//
// Owns the look-up stores and their pairs, and the fields it makes for
// conditions; the field pointers below point into the query model, which the
// data-access layer owns and clears with every query. One thread; no locks.
#pragma once

#include <vector>

#include "DataSetDefinition.h"
#include "ODBCExpEngineBase.h"
#include "PhotoWriter.h"
#include "XDate.h"
#include "XVector.h"

class CodeDescription;
class XFileBatch;
class ODBCField;
class ODBCTable;
class StringPair;
class XString;

// A look-up store: StringPairs sorted by key (CompareRecordKeys), one pair per
// key (the loaders choose which of the rows read with a key is kept).
typedef XVector<StringPair> LookupStore;

class ExpEngine : public ODBCExpEngineBase
{
public:
    // The stores, in the order they are loaded.
    enum Store {
        kIncludedStudents = 0, kGender, kEthnic, kLanguage, kGradeLevel, kCitizenship, kCountry, kInfoRel,
        kMaritalStatus, kContactType, kRelate, kPhoneType, kDepartment, kEduLvl, kJob, kSupervise, kBarUnit,
        kHealthCode, kHealthTreat, kHealthService, kImmunizationType, kSchoolLocation, kBehavior,
        kBehaviorAction, kInvolvement, kTermDate,
        kStoreCount
    };

    // One look-up table: its store, display name, SIS table, key and description
    // columns, and the loader that fills the store from it.
    struct LookupTable {
        Store store;
        const char* displayName;
        const char* table;
        const char* keyColumn;
        const char* valueColumn;
        void (ExpEngine::*loader)(const LookupTable& lut);
    };
    // The 26 rows, in store order.
    static const LookupTable kLookupTables[kStoreCount];

    ExpEngine();
    ~ExpEngine() override;

    // The run driver. True when it returns; every failure is an XException that
    // passes to the caller, after the connection has been closed.
    bool Run(ParamMap params, int flags) override;

    // ---- Look-up tables ------------------------------------------------------
    void LoadLUTs();
    void ClearLUTs();
    // The SIS table name for a table of the schema: the name itself.
    XString TableName(const char* name);
    const LookupStore& GetStore(Store store) const { return *stores[store]; }
    // The pair of that key, or null.
    const StringPair* FindInStore(Store store, const XString& key) const;

    // ---- Tests, lists and school dates ---------------------------------------
    bool ValidateConnection(const XString& dsn, const XString& user, const XString& pwd);
    bool ValidateDistrictAndSchoolNum(const XString& dsn, const XString& user, const XString& pwd,
                                      const XString& district, const XString& school);
    // Whether the connected SIS holds a school row of that key (schuniq),
    // written as the SIS writes it, in that district (an empty district is not
    // compared): the school test's strict check of the pair. A key the SIS
    // finds written otherwise is no school, as for the run, and logged at
    // level 3. Throws when the question cannot be asked (the statement fails).
    bool SchoolIsInSIS(const XString& district, const XString& school);
    // The run's check of its school, before the writer may delete anything:
    // fails (XException) when the SIS holds no school row of the run's key, or
    // holds it written otherwise than the run's school number, or when a
    // complete SchoolConfig.xml records another district than the run's and
    // the school's district in the SIS is not the run's either (letter case
    // aside); warns when the school is recorded in another district than the
    // run's. The data sets select the school by its key alone.
    void CheckSchoolOfRun();
    // The keys of the school rows the SIS found for a school number: whether
    // any came, whether one is written as the number is (the same text, or the
    // same once the blanks padding a fixed-length text are cut off), and the
    // first one as the SIS writes it.
    struct SchoolKeys {
        bool found = false;
        bool sameKey = false;
        XString sisKey;
        void Add(const XString& written, const XString& school);
    };
    // Why school is not the school the SIS found for it.
    static XString KeyWrittenOtherwise(const XString& school, const XString& sisKey);
    bool LoadSchoolDistrictList(XVector<CodeDescription>& list, const XString& dsn, const XString& user,
                                const XString& pwd);
    // The district is accepted and not used: every school of the SIS.
    bool LoadSchoolList(XVector<CodeDescription>& list, const XString& dsn, const XString& user,
                        const XString& pwd, const XString& district);
    // The teacher list; only the key "teacher" is served.
    bool LoadBridgeList(XVector<StringPair>& list, const XString& paramKey, ParamMap params);
    // The first and last calendar date of the school's tracks in the school
    // row's year; 1 August to 30 June around the run's today when there are none.
    void DetermineSchoolStartEndDates(XDate* start, XDate* end);

    // ---- The data sets, in run order -----------------------------------------
    void ExportTerms();
    void ExportDays();
    void ExportPeriods();
    void ExportTumble();
    void ExportBellSchedule();
    void ExportCalendar();
    void ExportStudentDemographics();
    void ExportStudentLockers();
    void ExportStudentContacts();
    void ExportStudentContactPhone();
    void ExportStudentConductIncidents();
    void ExportStudentConductOutcomes();
    void ExportStudentDoctorContact();
    void ExportStudentDentistContact();
    void ExportStudentSchedules();
    void ExportHealthHistory();
    void ExportHealthOfficeVisits();
    void ExportHealthImmunizations();
    void ExportStaffDemographics();
    void ExportStaffPhone();
    void ExportStaffContacts();
    void ExportStaffContactPhone();
    void ExportCourses();
    void ExportSections();
    void ExportSectionSchedules();
    void ExportStudentGrades();
    void ExportStudentGradeCommentsAndSummaryAttendance();
    void ExportGradeComments();
    void ExportAttendanceCodes();
    void ExportStudentPhotos();
    void ExportStaffPhotos();
    // Period attendance into the attendance cache (the update part of a run).
    void ExportPeriodAttendance(XDate* schoolStart, XDate* schoolEnd);

    // ---- Photos ----------------------------------------------------------------
    // The folder of a photo kind under "Extracted Photos": 0 "Students",
    // 1 "Staff", "" for any other kind.
    static XString PhotoKindFolder(int kind);
    // Saves one photo as the name and ".jpg" in the kind's folder under
    // "Extracted Photos" in grxFolder; never replaces a file and lets no error
    // out. The result says what became of the photo and why; with a batch,
    // the photo is named when the batch commits (PhotoWriter::Write).
    static PhotoWriter::Result ExtractPhoto(const XBuffer& photo, const XString& name, const XFileSpec& grxFolder,
                                            int kind, XFileBatch* batch = nullptr);
    // The kind's folder under "Extracted Photos" in grxFolder.
    static XFileSpec PhotoFolder(const XFileSpec& grxFolder, int kind);

    // ---- The data-set mechanism ----------------------------------------------
    // Begin the table, declare the query, write it with the row filter, end it.
    void ExportDataSet(const DataSetDefinition& dataSet);
    // Adds the tables, columns, conditions and orders of dataSet to the current
    // (cleared) query and stores the fields of the columns with a role. Does not
    // begin, write or end a table, and leaves DISTINCT alone.
    void DeclareQuery(const DataSetDefinition& dataSet);
    // The field added for column i of the last declared query; null for an
    // optional column the SIS lacks.
    ODBCField* DeclaredField(size_t i) const { return i < declaredFields.size() ? declaredFields[i] : nullptr; }

    // ---- Condition helpers ---------------------------------------------------
    // The text in single quotes, each single quote inside it doubled.
    static XString SqlStringLiteral(const XString& text);
    // "AND" alias.schuniq "=" the run's school number as a string literal.
    DataSetCondition SchoolNumberCondition(const char* schoolAlias);
    // The two leave-date conditions on alias.xdate: "on or after today, or
    // none" without a cut-off, "none, or on or after the cut-off" with one.
    ConditionList LeaveDateWindow(const char* statusAlias);
    // The enrolment rule over E (stustat), C (track), SCH (school) and the
    // form's student alias: school number, the form's own joins, SCH-C school
    // and year, C-E track, E-student suniq (and stuuniq), the form's joins,
    // entry date, leave-date window.
    ConditionList EnrolmentRule(const EnrolmentForm& form = EnrolmentForm());
    // The hidden columns the enrolment rule and the staff rule compare with
    // values: SCH.schuniq, E.edate, E.xdate.
    static std::vector<DataSetColumn> RuleHiddenColumns();
    // columns followed by RuleHiddenColumns().
    static std::vector<DataSetColumn> WithRuleColumns(std::vector<DataSetColumn> columns);
    // The contact person's name, address, employer, occupation, language and
    // e-mail (alias CON, the contacts table), as the student and the staff
    // contact files both write them.
    static std::vector<DataSetColumn> ContactPersonColumns();
    // The staff selection rule over E (facstat), C (track), SCH (school).
    ConditionList StaffSelectionRule(const StaffForm& form = StaffForm());
    // The school-structure scope over S (school) and C (track): the school
    // number, the data set's own joins, then S-C school code and year.
    ConditionList TrackScope(const ConditionList& joins);

    // ---- Converters of the look-up stores ------------------------------------
    XString LookupGender();
    XString LookupEthnic();
    XString LookupLanguage();
    XString LookupGradeLevel();
    XString LookupCitizenship();
    XString LookupCountry();
    XString LookupInfoRel();
    XString LookupMaritalStatus();
    XString LookupContactType();
    XString LookupRelate();
    XString LookupPhoneType();
    XString LookupDepartment();
    XString LookupEduLvl();
    XString LookupJob();
    XString LookupSupervise();
    XString LookupBarUnit();
    XString LookupHealthCodeOfField(ODBCField* field);
    XString LookupHealthTreatOfField(ODBCField* field);
    XString LookupHealthServiceOfField(ODBCField* field);
    XString LookupImmunizationTypeOfField(ODBCField* field);
    XString LookupSchoolLocationOfField(ODBCField* field);
    XString LookupBehaviorOfField(ODBCField* field);
    XString LookupBehaviorActionOfField(ODBCField* field);
    XString LookupInvolvementOfField(ODBCField* field);
    XString LookupHealthCode();
    XString LookupHealthService();
    XString LookupImmunizationType();
    XString LookupSchoolLocation();
    XString LookupBehavior();
    XString LookupBehaviorAction();
    XString LookupInvolvement();
    XString TermStartDate();
    XString TermEndDate();
    XString HealthHistoryTypeRef();

    // ---- Schema converters and the row filter --------------------------------
    XString ConstContact();
    XString ConstPhone();
    XString ConstDoctor();
    XString ConstDentist();
    XString ConstHealth();
    XString ConstExam();
    XString ConstImmun();
    XString GradeCommentKey();
    XString HealthHistoryKey();
    XString OfficeVisitKey();
    XString ImmunizationKey();
    XString DayKey();
    XString TumbleKey();
    // The field's date (DataAccessBase::GetDate); one outside the calendar
    // the program keeps (year 1, a date before the common era) is written
    // empty, and counted for the data set's log (emptyDates).
    XString GetDate() override;
    // A calendar date; a date that cannot be read (outside the calendar the
    // program keeps or not) is written empty as ever, and counted for the
    // calendar's log line (calendarUnreadable); a missing one is written empty
    // and not counted.
    XString CalendarDate();
    XString BellKey();
    XString PeriodKey();
    // The track text, "-" and the field's text; no test for "0".
    XString TrackScopedKey(ODBCField* field);
    XString TimeOrder();
    XString ZeroOneFlag();
    XString AttendanceCodeKey();
    XString PhoneWithExtension();
    bool IsIncludedStudent();

    // ---- Run state the data sets read ------------------------------------------
    // The local date taken once when the run started; every rule of the run
    // compares with it (today's date outside a run).
    XDate RunToday() const;
    const XDate& GetInactiveCutoff() const { return inactiveCutoff; }
    const XString& GetSchoolNumber() const { return schoolNumber; }
    const XString& GetDistrict() const { return district; }
    ODBCField* GetKeyField() const { return keyField; }
    ODBCField* GetTrackField() const { return trackField; }

protected:
    // Declares the query of a photo set (key, identifier and photo columns
    // first), walks its rows and saves one photo per row; logs every photo
    // not saved, every file name two people share, and the counts.
    void ExportPhotos(const DataSetDefinition& photos, int kind);
    // The loaders of the look-up table rows.
    void LoadCodeDescriptionLUT(const LookupTable& lut);
    void LoadIncludedStudentsLUT(const LookupTable& lut);
    void LoadTermDateLUT(const LookupTable& lut);
    // Opens the current query of a look-up table; a query that cannot be
    // opened fails the run (an empty store would read as "no student included").
    void OpenLookupTable();

    XString LookupCurrent(Store store);
    XString LookupField(Store store, ODBCField* field);
    XString TrackScopedCurrent(bool zeroIsEmpty);
    XString PrefixedText(const char* prefix);
    // A field for a condition or an order: never selected, owned by the query
    // model (AddConditionField). Raises when the query has no table of that alias.
    ODBCField* MakeConditionField(const char* alias, const char* column);
    // Forgets the declared tables and fields of the previous query.
    void ResetDeclaredQuery();
    // Adds the table through TableName and AddODBCTable and registers its alias
    // for MakeConditionField; null for an optional table the SIS lacks.
    ODBCTable* DeclareTable(const DataSetTable& table);
    // Adds the conditions, each side a field made by MakeConditionField.
    void AddConditions(const ConditionList& conditions);
    // The table added under alias by the current DeclareQuery, or null.
    ODBCTable* DeclaredTable(const char* alias) const;
    // Connects for a test or a list: data source, connection string, cleared query.
    void ConnectForList(const XString& dsn, const XString& user, const XString& pwd);
    // The 1 August - 30 June school year around the run's today.
    void SchoolYearAroundToday(XDate* start, XDate* end);

    LookupStore* stores[kStoreCount];        // owned, with their pairs
    ODBCField* phoneExtensionField;          // not owned
    ODBCField* healthTreatmentField;         // not owned
    ODBCField* trackField;                   // not owned
    XDate schoolStartDate;                   // set by DetermineSchoolStartEndDates
    XDate schoolEndDate;
    ODBCField* keyField;                     // not owned
    XDate runToday;                          // null outside a run
    // Calendar rows whose date cannot be read, with the first few ("track 1:
    // \"text\"", or the reason of a date outside the calendar) for the log.
    int calendarUnreadable = 0;
    XString calendarUnreadableSamples;
    // Rows of the data set being written whose date was written empty because
    // it lies outside the calendar, with the first few ("key K column: why").
    int emptyDates = 0;
    XString emptyDateSamples;

private:
    // The tables of the query being declared, by alias (owned by the query model).
    std::vector<std::pair<XString, ODBCTable*>> declaredTables;
    std::vector<ODBCField*> declaredFields;   // one per declared column; not owned
};
