// The engine object, the run driver and the data-set mechanism: the walker of a
// DataSetDefinition and the helpers that give the condition rows of the
// enrolment rule, the staff selection rule and the track scope.
#include "ExpEngine.h"

#include "CustomFieldType.h"

#include "ODBCField.h"
#include "ODBCTable.h"
#include "ParamKey.h"
#include "StringPair.h"
#include "ToXString.h"
#include "XException.h"
#include "XTextFile.h"

ExpEngine::ExpEngine()
    : ODBCExpEngineBase(3),
      phoneExtensionField(nullptr),
      healthTreatmentField(nullptr),
      trackField(nullptr),
      keyField(nullptr)
{
    databaseType = 5;  // MSSQL, the only type this system reaches
    termsAreBins = true;
    quoteFieldNames = true;
    quoteTableNames = true;
    gradesDontCreateSections = true;
    maxExpectedTimeSlots = 50;
    commandTimeout = 100;
    connectionTimeout = 100;
    minimumVersion = XVersion("7.5.0");
    setupSteps = 0;
    lookupTableSteps = kStoreCount;
    importSteps = 31;
    periodAttendanceSteps = 1;
    dailyAttendanceSteps = 0;
    for (int i = 0; i < kStoreCount; ++i) stores[i] = new LookupStore(5, &CompareRecordKeys);
}

ExpEngine::~ExpEngine()
{
    for (int i = 0; i < kStoreCount; ++i) {
        DeleteStringPairs(stores[i]);
        delete stores[i];
    }
}

XDate ExpEngine::RunToday() const
{
    return runToday.IsNull() ? Today() : runToday;
}

// ---- The run driver ------------------------------------------------------------

bool ExpEngine::Run(ParamMap params, int flags)
{
    // Every rule of the run compares with the one date taken here, so a run that
    // passes midnight selects the same students and staff in every data set.
    runToday = Today();

    // The run's values.
    dataSource = ToXString(params.value(Key::dsn));
    userName = ToXString(params.value(Key::user));
    password = ToXString(params.value(Key::pwd));
    district = ToXString(params.value(Key::district));
    schoolNumber = ToXString(params.value(Key::school));
    const XString cutoffText = ToXString(params.value(Key::inactivedate));
    inactiveCutoff = XDate();
    if (cutoffText.Length() > 0) {
        XDate cutoff;
        if (cutoff.Parse(dateFormat.CStr(), cutoffText.CStr()) && !cutoff.IsNull())
            inactiveCutoff = cutoff;
        else
            PutLog(4, XString("Inactive cut-off date \"") + cutoffText + "\" is not a date (" + dateFormat +
                          "); no cut-off is applied.");
    }

    SetDataSource(dataSource);
    const XString connectionString = BuildConnectionString(dataSource, userName.CStr(), password.CStr());

    try {
        // Before the writer starts, which on a changed configuration deletes
        // the last run's update files and cache: a school the SIS does not
        // hold would only give empty files (and a host importing them would
        // empty its roster).
        Connect(connectionString);
        CheckSchoolOfRun();
        StartExtraction(connectionString, false);

        PutLog(7, XString("DSN: ") + dataSource);
        PutLog(7, XString("School Year: ") + schoolYear);
        PutLog(7, XString("School Number: ") + schoolNumber);
        PutLog(7, XString("Inactive Cutoff: ") + inactiveCutoff.Format("YYYYMMDD"));

        LoadLUTs();

        if (flags & 1) {
            StartImport();
            ExportTerms();
            ExportDays();
            ExportPeriods();
            ExportTumble();
            ExportBellSchedule();
            ExportCalendar();
            ExportStudentDemographics();
            ExportStudentLockers();
            ExportStudentContacts();
            ExportStudentContactPhone();
            ExportStudentConductIncidents();
            ExportStudentConductOutcomes();
            ExportStudentDoctorContact();
            ExportStudentDentistContact();
            ExportStudentSchedules();
            ExportHealthHistory();
            ExportHealthOfficeVisits();
            ExportHealthImmunizations();
            ExportStaffDemographics();
            ExportStaffPhone();
            ExportStaffContacts();
            ExportStaffContactPhone();
            ExportCourses();
            ExportSections();
            ExportSectionSchedules();
            ExportStudentGrades();
            ExportStudentGradeCommentsAndSummaryAttendance();
            ExportGradeComments();
            ExportAttendanceCodes();
            ExportStudentPhotos();
            ExportStaffPhotos();
            FinishImport();
        }

        if (flags & 2) {
            XTextFile update('\t', "", "", "", 0);
            StartUpdate(&update);
            DetermineSchoolStartEndDates(&schoolStartDate, &schoolEndDate);
            ExportPeriodAttendance(&schoolStartDate, &schoolEndDate);
            ExportAttendanceFromDB();
            EndUpdate();
        }
    } catch (...) {
        // A failed run still lets the SIS go: the finish step that would have
        // disconnected does not run. Closing must not hide the run's own error.
        try {
            ClearColumns();  // no output column may outlive the query fields it reads
            CloseQuery();
            Disconnect();
        } catch (...) {
            PutLog(8, "Could not disconnect after the failed run.");
        }
        runToday = XDate();
        throw;
    }

    FinishExtraction();
    runToday = XDate();
    return true;
}

void ExpEngine::SchoolKeys::Add(const XString& written, const XString& school)
{
    // The SIS compares the key as it compares its column: as a number on an
    // integer column ("01", "+1", " 1" and, on SQLite, "1.0" and "1e0" find
    // school 1), and with the blanks that pad a fixed-length text cut off.
    // Everything after the check (SchoolConfig.xml above all) takes the school
    // number as text, so only the key written as the SIS writes it names the school.
    XString unpadded = written;
    unpadded.TrimRight(" ");
    if (!found) sisKey = unpadded;
    found = true;
    if (school == written || school == unpadded) sameKey = true;
}

XString ExpEngine::KeyWrittenOtherwise(const XString& school, const XString& sisKey)
{
    return XString("School \"") + school + "\" is written \"" + sisKey +
           "\" in the SIS (the school is named by its key, written as the SIS writes it).";
}

void ExpEngine::CheckSchoolOfRun()
{
    ClearQuery();
    ResetDeclaredQuery();
    ODBCTable* schools = DeclareTable({"S", "school", true});
    AddCondition(XString(), MakeConditionField("S", "schuniq"), "=", SqlStringLiteral(schoolNumber), 0);
    ODBCField* key = AddField(schools, "schuniq", true);
    ODBCField* schoolDistrict = AddField(schools, "schdistc", true);
    PutLog(8, "Checking School Number...");
    if (!OpenQuery()) XThrow(0, "The school could not be looked up in the SIS.");
    SchoolKeys keys;
    bool sameDistrict = false;  // no warning: the run's district, or none recorded
    bool ownDistrict = false;   // the run's district is the school's in the SIS
    XString sisDistrict;
    for (bool more = GetFirstRecord(); more; more = GetNextRecord()) {
        keys.Add(GetFieldRawString(key), schoolNumber);
        // Letter case aside, as the configuration-change test compares.
        const XString inSis = GetFieldString(schoolDistrict);
        if (inSis.ToLower() == district.ToLower()) ownDistrict = true;
        if (inSis.Length() == 0 || inSis.ToLower() == district.ToLower()) sameDistrict = true;
        if (sisDistrict.Length() == 0) sisDistrict = inSis;
    }
    // The run's own queries follow on this connection.
    CloseQuery();
    ResetDeclaredQuery();
    const XString leftAsTheyWere(" Its import files, update files and attendance cache were left as they were.");
    if (!keys.found) {
        PutLog(8, "School Number NOT Valid");
        const XString text = XString("School \"") + schoolNumber + "\" of district \"" + district +
                             "\" is not in the SIS (the school is named by its key, not its code)." + leftAsTheyWere;
        throw XException(text.CStr(), 0);
    }
    if (!keys.sameKey) {
        PutLog(8, "School Number NOT Valid");
        const XString text = KeyWrittenOtherwise(schoolNumber, keys.sisKey) + leftAsTheyWere;
        throw XException(text.CStr(), 0);
    }
    PutLog(8, "School Number Valid!");
    // The district selects nothing, but it is a compared setting: another one
    // than the earlier runs' would delete the update files still waiting for
    // the host and the cache, so only the school's own district in the SIS may
    // change it (a district changed in the SIS, given as such).
    XString recorded;
    if (!ownDistrict && RecordedDistrict(&recorded) && recorded.ToLower() != district.ToLower()) {
        const XString inSis =
            sisDistrict.Length() > 0 ? XString(", \"") + sisDistrict + "\"" : XString(", which records none");
        const XString text =
            XString("District \"") + district + "\" is neither the district of the earlier runs, \"" + recorded +
            "\" (recorded in SchoolConfig.xml), nor the district of school \"" + schoolNumber + "\" in the SIS" +
            inSis + "." + leftAsTheyWere +
            " To change the district on purpose, remove SchoolConfig.xml from the output folder: the next run "
            "is then a configuration change.";
        throw XException(text.CStr(), 0);
    }
    // The host's school list is not restricted by district, so a school picked
    // under another district ran, and still runs; the operator is told.
    if (!sameDistrict)
        PutLog(4, XString("School \"") + schoolNumber + "\" is in district \"" + sisDistrict +
                      "\" in the SIS, not in district \"" + district +
                      "\"; the run reads the school all the same (a school is selected by its key alone).");
}

XString ExpEngine::TableName(const char* name)
{
    return XString(name);
}

// ---- The data-set mechanism ------------------------------------------------------

ODBCTable* ExpEngine::DeclaredTable(const char* alias) const
{
    for (const auto& entry : declaredTables)
        if (entry.first == alias) return entry.second;
    return nullptr;
}

ODBCField* ExpEngine::MakeConditionField(const char* alias, const char* column)
{
    ODBCTable* table = DeclaredTable(alias);
    if (table == nullptr)
        LogAndThrow(2, XString("The query of ") + GetTableName() + " names the table " + alias +
                           ", which it does not have.",
                    "ExpEngine::DeclareQuery");
    return AddConditionField(table, XString(column));
}

void ExpEngine::ResetDeclaredQuery()
{
    declaredTables.clear();
    declaredFields.clear();
}

ODBCTable* ExpEngine::DeclareTable(const DataSetTable& t)
{
    ODBCTable* table = AddODBCTable(TableName(t.table), XString(t.alias), t.required, XString());
    if (table != nullptr) declaredTables.emplace_back(XString(t.alias), table);
    return table;
}

void ExpEngine::AddConditions(const ConditionList& conditions)
{
    for (const DataSetCondition& k : conditions) {
        ODBCField* left = MakeConditionField(k.leftAlias, k.leftColumn);
        if (k.ComparesFields())
            AddCondition(k.conjunction, left, k.op, MakeConditionField(k.rightAlias, k.rightColumn), 0);
        else
            AddCondition(k.conjunction, left, k.op, k.value, 0);
    }
}

void ExpEngine::DeclareQuery(const DataSetDefinition& dataSet)
{
    ResetDeclaredQuery();

    // Tables, in FROM order.
    for (const DataSetTable& t : dataSet.tables) DeclareTable(t);

    // Columns, in output order; a role keeps the field in the engine.
    for (const DataSetColumn& c : dataSet.columns) {
        ODBCTable* table = c.alias == nullptr ? nullptr : DeclaredTable(c.alias);
        if (c.alias != nullptr && table == nullptr) {
            // Its table is an optional one that the SIS lacks.
            if (c.required) LogAndThrow(2, XString("Table was NULL when searching for: ") + c.column);
            declaredFields.push_back(nullptr);
            continue;
        }
        const ValueConverter converter = static_cast<ValueConverter>(c.converter);
        ODBCField* field;
        if (c.customName != nullptr)
            field = AddODBCCustomField(table, XString(c.column), converter, c.hostField, c.required, c.customName,
                                       c.customTitle, c.customType, c.customFormat, kColumnHidden);
        else
            field = AddODBCField(table, XString(c.column), converter, c.hostField, c.required, kColumnHidden);
        declaredFields.push_back(field);
        switch (c.role) {
        case FieldRole::None: break;
        case FieldRole::Key: keyField = field; break;
        case FieldRole::Track: trackField = field; break;
        case FieldRole::PhoneExtension: phoneExtensionField = field; break;
        case FieldRole::HealthTreatment: healthTreatmentField = field; break;
        case FieldRole::AttendanceDate: changeDateField = field; break;
        }
    }

    // Conditions, in WHERE order.
    AddConditions(dataSet.conditions);

    for (const DataSetOrder& o : dataSet.orders) AddOrder(MakeConditionField(o.alias, o.column), o.descending);
}

void ExpEngine::ExportDataSet(const DataSetDefinition& dataSet)
{
    BeginQueryTable(dataSet.displayName, dataSet.fileName, false);
    DeclareQuery(dataSet);
    if (dataSet.distinct) selectDistinct = true;
    emptyDates = 0;
    emptyDateSamples = XString();
    try {
        WriteTable(static_cast<RowFilter>(dataSet.rowFilter), XString());
        EndQueryTable();
    } catch (...) {
        selectDistinct = false;
        throw;
    }
    selectDistinct = false;
    // Written as they are, with an empty date; the log tells which.
    if (emptyDates > 0)
        PutLog(4, dataSet.displayName + ": " + XString(emptyDates) +
                      " rows written with an empty date: their date cannot be read (" + emptyDateSamples +
                      (emptyDates > 5 ? "; ..." : "") + ").");
}

// ---- Condition helpers -----------------------------------------------------------

XString ExpEngine::SqlStringLiteral(const XString& text)
{
    XString literal("'");
    for (uint32_t i = 0; i < text.Length(); ++i) {
        literal += XString(text[i]);
        if (text[i] == '\'') literal += "'";
    }
    literal += "'";
    return literal;
}

DataSetCondition ExpEngine::SchoolNumberCondition(const char* schoolAlias)
{
    return Compare("AND", schoolAlias, "schuniq", "=", SqlStringLiteral(schoolNumber));
}

ConditionList ExpEngine::LeaveDateWindow(const char* statusAlias)
{
    // The parentheses travel in the conjunction and value texts; the two
    // opening texts differ by a trailing blank, as the host's statements always had.
    if (inactiveCutoff.IsNull())
        return {Compare("AND (", statusAlias, "xdate", ">=", SQLDate(RunToday(), 0)),
                Compare("OR", statusAlias, "xdate", "IS", "NULL)")};
    return {Compare("AND ( ", statusAlias, "xdate", "IS", "NULL"),
            Compare("OR", statusAlias, "xdate", ">=",
                    SQLDate(inactiveCutoff, 0) + ")")};
}

ConditionList ExpEngine::EnrolmentRule(const EnrolmentForm& form)
{
    ConditionList rule{SchoolNumberCondition("SCH")};
    AppendConditions(rule, form.afterSchool);
    AppendConditions(rule, {Join("SCH", "schoolc", "C", "schoolc"), Join("SCH", "schyear", "C", "schyear"),
                            Join("C", "trkuniq", "E", "trkuniq"), Join("E", "suniq", form.studentAlias, "suniq")});
    if (form.stuuniqJoin) rule.push_back(Join("E", "stuuniq", form.studentAlias, "stuuniq"));
    AppendConditions(rule, form.beforeEntryDate);
    rule.push_back(Compare("AND", "E", "edate", "IS NOT", "NULL"));
    AppendConditions(rule, LeaveDateWindow("E"));
    return rule;
}

std::vector<DataSetColumn> ExpEngine::RuleHiddenColumns()
{
    return {HiddenColumn("SCH", "schuniq"), HiddenColumn("E", "edate"), HiddenColumn("E", "xdate")};
}

std::vector<DataSetColumn> ExpEngine::WithRuleColumns(std::vector<DataSetColumn> columns)
{
    for (const DataSetColumn& hidden : RuleHiddenColumns()) columns.push_back(hidden);
    return columns;
}

std::vector<DataSetColumn> ExpEngine::ContactPersonColumns()
{
    using namespace CustomFieldType;
    using namespace CustomFieldFormat;
    return {
        Column("ConSalutation", "CON", "title", &ExpEngine::GetText, false),
        Column("ConFirstName", "CON", "firstname", &ExpEngine::GetText, false),
        Column("ConMidName", "CON", "middlename", &ExpEngine::GetText, false),
        Column("ConLastName", "CON", "lastname", &ExpEngine::GetText, false),
        Column("ConAddress1", "CON", "homeaddr1", &ExpEngine::GetText, false),
        Column("ConAddress2", "CON", "homeaddr2", &ExpEngine::GetText, false),
        Column("ConCity", "CON", "homecity", &ExpEngine::GetText, false),
        Column("ConState", "CON", "homestate", &ExpEngine::GetText, false),
        Column("ConZip", "CON", "homezip", &ExpEngine::GetText, false),
        // The country's code, not its description.
        Column("ConCountry", "CON", "homecntryc", &ExpEngine::GetText, false),
        CustomColumn("ConEmployer", "CON", "employer", &ExpEngine::GetText, false, "Employer", "Employer", kContact,
                     kNone),
        CustomColumn("ConOccupation", "CON", "occupation", &ExpEngine::GetText, false, "Occupation", "Occupation",
                     kContact, kNone),
        Column("ConLanguage", "CON", "primlangc", &ExpEngine::LookupLanguage, false),
        CustomColumn("ConEmail", "CON", "emailaddr", &ExpEngine::GetText, false, "Email", "Email", kContact, kEmail),
    };
}

ConditionList ExpEngine::StaffSelectionRule(const StaffForm& form)
{
    ConditionList rule{SchoolNumberCondition("SCH")};
    AppendConditions(rule, form.afterSchool);
    AppendConditions(rule, {Join("SCH", "schoolc", "C", "schoolc"), Join("SCH", "schyear", "C", "schyear"),
                            Join("C", "trkuniq", "E", "trkuniq"), Join("E", "funiq", form.staffAlias, "funiq")});
    AppendConditions(rule, form.beforeEntryDate);
    rule.push_back(Compare("AND", "E", "edate", "IS NOT", "NULL"));
    AppendConditions(rule, LeaveDateWindow("E"));
    return rule;
}

ConditionList ExpEngine::TrackScope(const ConditionList& joins)
{
    ConditionList scope{SchoolNumberCondition("S")};
    AppendConditions(scope, joins);
    AppendConditions(scope, {Join("S", "schoolc", "C", "schoolc"), Join("S", "schyear", "C", "schyear")});
    return scope;
}
