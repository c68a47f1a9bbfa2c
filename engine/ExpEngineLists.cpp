// What the shell asks of the engine outside a run: the connection test, the
// district-and-school test, the district, school and teacher lists; and the
// school's first and last calendar dates, which the attendance update needs.
//
// These queries select with AddField (no output column): they are read here,
// never written as a table, and leave no output column behind that a later
// table of the same run could meet.
#include "ExpEngine.h"

#include "CodeDescription.h"
#include "JoinNonEmpty.h"
#include "ODBCField.h"
#include "ODBCTable.h"
#include "ParamKey.h"
#include "StringPair.h"
#include "ToXString.h"
#include "XException.h"

// Names the data source before connecting, then clears the query model and the alias register, so
// a test or list starts with no tables, fields or conditions left from an earlier query;
// MakeConditionField would otherwise find a stale alias.
void ExpEngine::ConnectForList(const XString& dsn, const XString& user, const XString& pwd)
{
    SetDataSource(dsn);
    Connect(BuildConnectionString(dsn, user.CStr(), pwd.CStr()));
    ClearQuery();
    ResetDeclaredQuery();
}

// Declares no query: CheckTable, given the built connection string, answers whether the school
// table can be found. A missing table gives false with a level-8 line, and any XException becomes
// false, so the caller only ever sees true or false.
bool ExpEngine::ValidateConnection(const XString& dsn, const XString& user, const XString& pwd)
{
    PutLog(8, "Validating Connection...");
    try {
        SetDataSource(dsn);
        PutLog(8, "Checking Connection...");
        if (CheckTable(BuildConnectionString(dsn, user.CStr(), pwd.CStr()), TableName("school"), false)) {
            PutLog(8, "Connection Valid!");
            return true;
        }
        PutLog(8, XString("Table does not exist: ") + "school");
        return false;
    } catch (XException& e) {
        // Logged where the user sees it: the test's record says only that it failed.
        PutLog(3, XString("ValidateConnection - Exception Occurred : ") + e.what());
        return false;
    }
}

bool ExpEngine::ValidateDistrictAndSchoolNum(const XString& dsn, const XString& user, const XString& pwd,
                                             const XString& district, const XString& school)
{
    PutLog(8, "Validating District and School Number...");
    try {
        // A failed connection and a failed lookup statement both arrive as XException and become
        // false below, the same answer as a school that is not there.
        ConnectForList(dsn, user, pwd);
        return SchoolIsInSIS(district, school);
    } catch (XException& e) {
        PutLog(8, XString("ValidateDistrictAndSchoolNum - Exception Occurred :") + e.what());
        return false;
    }
}

bool ExpEngine::SchoolIsInSIS(const XString& district, const XString& school)
{
    // Clears the query and alias register itself rather than relying on its caller, so it can be
    // asked on a connection that has already run other queries.
    ClearQuery();
    ResetDeclaredQuery();
    ODBCTable* schools = DeclareTable({"S", "school", true});
    // The first condition has no connective. The district condition adds AND and is left out when
    // the district is empty, so district "" and school "12" matches school rows keyed '12' in any
    // district.
    AddCondition(XString(), MakeConditionField("S", "schuniq"), "=", SqlStringLiteral(school), 0);
    if (district.Length() > 0)
        AddCondition("AND", MakeConditionField("S", "schdistc"), "=", SqlStringLiteral(district), 0);
    // The key is selected so each row can be judged as the SIS wrote it: the statement's
    // comparison may return a row whose key is written otherwise, and Add tells those apart from a
    // key written as school is.
    ODBCField* key = AddField(schools, "schuniq", true);
    PutLog(8, "Checking District and School Number...");
    if (!OpenQuery()) XThrow(0, "The school could not be looked up in the SIS.");
    // The key as the run takes it: written as the SIS writes it.
    SchoolKeys keys;
    // After the loop, found says whether any row came, sameKey whether one is written as the
    // number, and sisKey holds the first key as written.
    for (bool more = GetFirstRecord(); more; more = GetNextRecord()) keys.Add(GetFieldRawString(key), school);
    // The run's own queries follow on this connection.
    CloseQuery();
    ResetDeclaredQuery();
    // The answer is sameKey, not found: a school the SIS finds only written otherwise is not
    // valid, and only that case gets the level-3 explanation; no row at all logs nothing more.
    PutLog(8, keys.sameKey ? "District and School Number Valid!" : "District and School Number NOT Valid");
    if (keys.found && !keys.sameKey) PutLog(3, KeyWrittenOtherwise(school, keys.sisKey));
    return keys.sameKey;
}

bool ExpEngine::LoadSchoolDistrictList(XVector<CodeDescription>& list, const XString& dsn, const XString& user,
                                       const XString& pwd)
{
    PutLog(8, "Loading District List...");
    try {
        // The list is emptied before connecting, so a failure returns false with only the rows
        // added before it.
        DeleteCodeDescriptions(&list);
        ConnectForList(dsn, user, pwd);
        ODBCTable* districts = DeclareTable({"D", "zschdist", true});
        ODBCField* code = AddField(districts, "schdistc", true);
        ODBCField* description = AddField(districts, "descript", true);
        // DISTINCT folds rows with the same code and description into one entry. It is engine
        // state, so it is reset on the success path and in the handler, or later queries would
        // inherit it.
        selectDistinct = true;
        PutLog(8, "Getting District List...");
        if (!OpenQuery()) XThrow(0, "The district list could not be read.");
        for (bool more = GetFirstRecord(); more; more = GetNextRecord()) {
            const XString c = GetFieldString(code);
            const XString d = GetFieldString(description);
            PutLog(8, XString("Adding District : ") + c + "-" + d);
            list.Insert(new CodeDescription(c, d));
        }
        CloseQuery();
        selectDistinct = false;
        // Unlike the school test, each list ends its own connection.
        Disconnect();
        PutLog(8, "District List Loaded");
        return true;
    } catch (...) {
        // Catches every exception, not only XException, and reports only that one occurred.
        selectDistinct = false;
        PutLog(8, "LoadSchoolDistrictList - Unknown Exception Occurred");
        return false;
    }
}

bool ExpEngine::LoadSchoolList(XVector<CodeDescription>& list, const XString& dsn, const XString& user,
                               const XString& pwd, const XString&)
{
    PutLog(8, "Loading School List...");
    try {
        DeleteCodeDescriptions(&list);
        ConnectForList(dsn, user, pwd);
        // No condition is added: every school row of the SIS, whatever the district argument says.
        ODBCTable* schools = DeclareTable({"SCH", "school", true});
        ODBCField* code = AddField(schools, "schuniq", true);
        ODBCField* name = AddField(schools, "schname", true);
        PutLog(8, "Getting School List....");
        if (!OpenQuery()) XThrow(0, "The school list could not be read.");
        // A code already in the list is skipped, so the first row read for a code names it: rows
        // "12 North" then "12 Annex" give one entry, "12 North". The check scans the whole list
        // for each row.
        for (bool more = GetFirstRecord(); more; more = GetNextRecord()) {
            const XString n = GetFieldString(name);
            const XString c = GetFieldString(code);
            bool listed = false;
            XVectorIterator<CodeDescription> it(list);
            while (const CodeDescription* record = it.Next())
                if (record->code == c) listed = true;
            if (listed) continue;
            PutLog(8, XString("Adding School : ") + c + "-" + n);
            list.Insert(CodeDescription::WithCode(c, n));
        }
        CloseQuery();
        Disconnect();
        PutLog(8, "Loaded School List");
        return true;
    } catch (...) {
        PutLog(8, "LoadSchoolList - Unknown Exception Occurred.");
        return false;
    }
}

bool ExpEngine::LoadBridgeList(XVector<StringPair>& list, const XString& paramKey, ParamMap params)
{
    const char* const method = "ExpEngine::LoadBridgeList";
    // Any other key returns false before a parameter is read or a connection made.
    if (paramKey != "teacher") {
        PutLog(7, XString("This bridge is not set up for this type of paramkey:  ") + paramKey);
        return false;
    }
    struct Required {
        const ParamKey& key;
        XString* text;
    };
    const Required required[] = {{Key::user, &userName}, {Key::pwd, &password}, {Key::dsn, &dataSource},
                                 {Key::school, &schoolNumber}};
    // The parameters are copied into the engine's own connection fields in this order; the first
    // blank one emits writeMissing naming its key and stops, with the earlier fields already
    // overwritten.
    for (const Required& r : required) {
        *r.text = ToXString(params.value(r.key));
        if (r.text->Length() == 0) {
            emit writeMissing(r.key, r.key.name + QStringLiteral(" missing or blank."));
            return false;
        }
    }

    try {
        PutLog(5, "Loading Teacher List", method);
        DeleteStringPairs(&list);
        ValidateConnection(dataSource, userName, password);
        ConnectForList(dataSource, userName, password);
        selectDistinct = true;

        ODBCTable* staff = DeclareTable({"staff", "facdemo", false});
        ODBCTable* enroll = DeclareTable({"enroll", "facstat", false});
        ODBCTable* cal = DeclareTable({"cal", "track", false});
        ODBCTable* sch = DeclareTable({"sch", "school", false});
        // DeclareTable gives null for an optional table the SIS lacks; any null here ends the list
        // with false after closing, resetting DISTINCT and disconnecting.
        if (staff == nullptr || enroll == nullptr || cal == nullptr || sch == nullptr) {
            PutLog(7, "Bridge List Failed, cannot find required staff tables", method);
            PutLog(4, "Teacher List Failed, can't find staff tables", "teacher");
            CloseQuery();
            selectDistinct = false;
            Disconnect();
            return false;
        }

        ODBCField* facuniq = AddField(staff, "facuniq", true);
        ODBCField* ident = AddField(staff, "ident", true);
        ODBCField* lastname = AddField(staff, "lastname", true);
        ODBCField* firstname = AddField(staff, "firstname", true);
        ODBCField* middlename = AddField(staff, "middlename", true);
        const std::pair<ODBCTable*, const char*> plain[] = {
            {sch, "schuniq"}, {enroll, "edate"}, {sch, "schoolc"}, {cal, "schoolc"}, {sch, "schyear"},
            {cal, "schyear"}, {cal, "trkuniq"}, {enroll, "trkuniq"}, {enroll, "funiq"}, {staff, "funiq"}};
        // These join and filter columns are selected too, so under DISTINCT a teacher enrolled in
        // several tracks or years comes back in several rows; the loop keeps one per facuniq.
        for (const auto& column : plain) AddField(column.first, column.second, true);

        // School joins track on school code and year, track joins facstat on track, facstat joins
        // facdemo on funiq; only enrolments with an entry date, and only the school number just
        // read from the parameters.
        const ConditionList conditions = {
            Join("sch", "schoolc", "cal", "schoolc"), Join("sch", "schyear", "cal", "schyear"),
            Join("cal", "trkuniq", "enroll", "trkuniq"), Join("enroll", "funiq", "staff", "funiq"),
            Compare("AND", "enroll", "edate", "IS NOT", "NULL"), SchoolNumberCondition("sch")};
        AddConditions(conditions);

        // Staff without a last name sort last.
        ODBCField* order1 = AddFunctionField(staff, "case", lastname, "when '' then 1 else 0 end", "order1");
        // The CASE column gives 1 for an empty last name and 0 otherwise, ordered first; then
        // last, first and middle name and ident. This order decides which of a teacher's rows
        // names the entry.
        AddOrder(order1, false);
        AddOrder(lastname, false);
        AddOrder(firstname, false);
        AddOrder(middlename, false);
        AddOrder(ident, false);

        // A statement that cannot be opened and one that returns no rows both give false after the
        // same tidying.
        if (!OpenQuery() || GetRecordCount() == 0) {
            PutLog(7, "Bridge List Returned 0 Teachers.", method);
            CloseQuery();
            selectDistinct = false;
            Disconnect();
            return false;
        }
        PutLog(5, "Found Teachers...", method);
        for (bool more = GetFirstRecord(); more; more = GetNextRecord()) {
            const XString key = GetFieldString(facuniq);
            const XString number = GetFieldString(ident);
            XString name = JoinNonEmpty(GetFieldString(lastname),
                                        JoinNonEmpty(GetFieldString(firstname), GetFieldString(middlename), " "),
                                        ", ");
            // The staff number, when there is one, follows the name in parentheses, e.g. ident
            // 1234 adds " (1234)".
            if (number.Length() > 0) name += XString(" (") + number + ")";
            // Rows without a facuniq are dropped; a key already listed is skipped.
            if (key.Length() == 0) continue;
            StringPair probe(key, XString());
            if (list.BinarySearch(&probe) != nullptr) continue;  // the first row in sort order wins
            list.Insert(new StringPair(key, name));
        }
        CloseQuery();
        selectDistinct = false;
        Disconnect();
        return true;
    } catch (...) {
        selectDistinct = false;
        PutLog(7, "Bridge List Failed", method);
        PutLog(4, "Teacher List Failed, unknown reason", "teacher");
        return false;
    }
}

void ExpEngine::SchoolYearAroundToday(XDate* start, XDate* end)
{
    int year = 0, month = 0, day = 0;
    RunToday().GetYMD(&year, &month, &day);
    // July already belongs to the coming year: a today in July of year Y gives 1 August Y to 30
    // June Y+1, one in March of Y gives 1 August Y-1 to 30 June Y.
    const int first = month >= 7 ? year : year - 1;
    start->SetYMD(first, 8, 1);
    end->SetYMD(first + 1, 6, 30);
}

void ExpEngine::DetermineSchoolStartEndDates(XDate* start, XDate* end)
{
    PutLog(8, "Determining Schools Start and End Dates...");
    bool found = false;
    try {
        ClearQuery();
        ResetDeclaredQuery();
        // TrackScope limits the calendar rows to tracks of the run's school in the school row's
        // year; the loop keeps only their earliest and latest dated rows.
        ODBCTable* calendar = DeclareTable({"D", "trkcal", true});
        DeclareTable({"C", "track", true});
        ODBCTable* schools = DeclareTable({"S", "school", true});
        ODBCField* date = AddField(calendar, "ddate", true);
        AddField(schools, "schuniq", true);
        const ConditionList conditions = TrackScope({Join("C", "trkuniq", "D", "trkuniq")});
        AddConditions(conditions);
        PutLog(8, "Getting School Start and End Dates");
        if (!OpenQuery()) XThrow(0, "The school calendar could not be read.");
        *start = XDate(876581);  // 3999-12-31
        *end = XDate(0u);        // 1600-01-01
        // Start begins at the latest date and end at the earliest, so the first dated row sets
        // both and each later row can only widen the span.
        for (bool more = GetFirstRecord(); more; more = GetNextRecord()) {
            const XDate day = GetFieldDate(date);
            // A calendar row without a date says nothing about the school year;
            // taken as a date it would become the start (a null date is the earliest).
            if (day.IsNull()) continue;
            if (*start > day) *start = day;
            if (*end < day) *end = day;
            found = true;
        }
        CloseQuery();
    } catch (...) {
        PutLog(8, "DetermineSchoolStartEndDates : Unknown Exception Occurred");
        try {
            // Closing a statement on a broken connection may throw too; swallowing that keeps the
            // original exception as the one rethrown.
            CloseQuery();
        } catch (...) {
        }
        // A calendar that could not be read (a lost connection, a time-out) is
        // no calendar without dates: school dates guessed or taken from part of
        // it would blank cached attendance that the run then never reads again.
        throw;
    }
    // Found stays false when no row came or every row was undated.
    if (!found) {
        // Never the search's sentinel dates: the attendance windows would span
        // two thousand years.
        SchoolYearAroundToday(start, end);
        // Logged at level 4 so the substituted school year is visible next to the attendance it
        // bounds.
        PutLog(4, XString("The school calendar gave no dates; the school year is taken as ") +
                      start->Format("YYYY-MM-DD") + " to " + end->Format("YYYY-MM-DD") + ".");
    }
}
