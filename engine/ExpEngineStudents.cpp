// The student data sets: demographics, lockers, contacts and their phones,
// doctor and dentist contacts, schedules, grades, grade comments, health and
// conduct. Each applies the enrolment rule (ExpEngine::EnrolmentRule) in the
// form its query needs.
//
// The forms differ on purpose and the host has long read the files they give:
// the sets that reach the student through another table (contacts, phones,
// providers, schedules, report cards) match the status row by suniq alone, so
// a student with two passing status rows gets their lines twice, and a row of a
// student whose status row matches on suniq but not on stuuniq is returned by
// the query and then dropped by the row filter (the included-students store
// applies the full rule). None of them is de-duplicated here.
#include "ExpEngine.h"

#include "CustomFieldType.h"

namespace {

using namespace CustomFieldType;
using namespace CustomFieldFormat;

// The enrolment rule's form: the student's table, whether the status row is
// also matched on stuuniq, and the data set's own joins after the school
// number and before the entry date.
EnrolmentForm Form(const char* studentAlias, bool stuuniqJoin, const ConditionList& afterSchool,
                   const ConditionList& beforeEntryDate = ConditionList())
{
    // beforeEntryDate defaults to an empty list, so most sets give only joins after the school
    // number; the conduct sets pass an empty afterSchool and put all their joins before the entry
    // date instead.
    EnrolmentForm form;
    form.studentAlias = studentAlias;
    form.stuuniqJoin = stuuniqJoin;
    form.afterSchool = afterSchool;
    form.beforeEntryDate = beforeEntryDate;
    return form;
}

// The tables of the enrolment rule, after the data set's own.
std::vector<DataSetTable> WithRuleTables(std::vector<DataSetTable> tables)
{
    // The rule's aliases E, C and SCH go after the data set's own tables, so a set can still
    // append a table after them, as the conduct incidents set does with SCH_B.
    tables.push_back({"E", "stustat"});
    tables.push_back({"C", "track"});
    tables.push_back({"SCH", "school"});
    return tables;
}

// A student data set: the rule's tables and hidden columns added, the included
// students' filter set.
DataSetDefinition StudentDataSet(const char* displayName, const char* fileName, std::vector<DataSetTable> tables,
                                 std::vector<DataSetColumn> columns, ConditionList conditions,
                                 const std::vector<DataSetColumn>& moreColumns = {})
{
    // Every student set in this file but the grade comments is built here, so each of them gets
    // the rule's tables, the rule's columns and the included-students filter the same way.
    DataSetDefinition set;
    set.displayName = displayName;
    set.fileName = fileName;
    set.tables = WithRuleTables(std::move(tables));
    // Extra columns such as the contact-person columns go after the set's own columns, and the
    // combined list is then passed through WithRuleColumns as one.
    columns.insert(columns.end(), moreColumns.begin(), moreColumns.end());
    set.columns = ExpEngine::WithRuleColumns(std::move(columns));
    set.conditions = std::move(conditions);
    // The query can return a row whose status row matches on suniq alone; this filter drops the
    // rows of students that the included-students store does not hold.
    set.rowFilter = &ExpEngine::IsIncludedStudent;
    return set;
}

// The doctor and dentist twins differ only in these.
struct ProviderTwin {
    const char* displayName;
    const char* fileName;
    // The column of health that is joined to hltprvdr.prvuniq; it picks which provider of the
    // health record is written.
    const char* providerColumn;          // the provider key in health
    EngineConverter relationship;        // ConstDoctor or ConstDentist
};

// kDoctor joins health.docuniq to the provider and writes ConRelationship through ConstDoctor;
// kDentist does the same through denuniq and ConstDentist.
const ProviderTwin kDoctor{"Student Doctor Contact", "StudentDoctor.grt", "docuniq", &ExpEngine::ConstDoctor};
const ProviderTwin kDentist{"Student Dentist Contact", "StudentDentist.grt", "denuniq", &ExpEngine::ConstDentist};

// Health history and office visits differ only in these.
struct HealthTwin {
    const char* displayName;
    const char* fileName;
    // Both twins read their table under the alias H, so one column list and one join serve both.
    const char* table;
    // Also read by ConstExam for the office visits' MedHistTypeCategory, so that category column
    // is declared over the key column.
    const char* keyColumn;
    EngineConverter keyConverter;
    const char* dateColumn;
    // hlticdc for history, converted by HealthHistoryTypeRef; hltservc for office visits,
    // converted by LookupHealthService.
    const char* typeColumn;
    EngineConverter typeConverter;
    bool treatmentColumn;                // hidden hlttrtc after the type (health history)
    bool examCategory;                   // MedHistTypeCategory "EXAM" after the note (office visits)
};

// History: hlthist keyed by hlthisuniq, dated by ddate, with the hidden treatment column and no
// exam category.
const HealthTwin kHealthHistory{"Health History", "StudentMedHist.grt", "hlthist", "hlthisuniq",
                                &ExpEngine::HealthHistoryKey, "ddate", "hlticdc",
                                &ExpEngine::HealthHistoryTypeRef, true, false};
// Office visits: hltvisit keyed by hvisuniq, dated by visitdate, with the exam category and no
// treatment column.
const HealthTwin kOfficeVisits{"Health Office Visits", "StudentMedExam.grt", "hltvisit", "hvisuniq",
                               &ExpEngine::OfficeVisitKey, "visitdate", "hltservc",
                               &ExpEngine::LookupHealthService, false, true};

// Health rows reach the student through H.auniq = S.suniq, then the provider through the twin's
// column, then the provider's address through prvuniq; stuuniqJoin is false, so the status row is
// matched on suniq alone.
DataSetDefinition ProviderContacts(ExpEngine& engine, const ProviderTwin& twin)
{
    // The hidden phnextn column with the PhoneExtension role follows ConPhone, the number it
    // belongs to, as in the other phone sets.
    return StudentDataSet(
        twin.displayName, twin.fileName,
        {{"H", "health"}, {"HP", "hltprvdr"}, {"HPA", "hltpaddr"}, {"S", "studemo"}},
        {
            Column("ConStdRef", "S", "suniq", &ExpEngine::GetText, true).As(FieldRole::Key),
            Column("ConKey", "HP", "prvuniq", &ExpEngine::GetText, true),
            Column("ConRelationship", "HP", "prvuniq", twin.relationship, true),
            Column("ConLastName", "HP", "prvname", &ExpEngine::GetText, true),
            CustomColumn("ConVendorNum", "HP", "vendornum", &ExpEngine::GetText, false, "VendorNum", "Vendor Num",
                         kContact, kNone),
            CustomColumn("ConNotes", "HP", "prvname", &ExpEngine::GetTextOneLine, false, "Notes", "Note", kContact,
                         kNone),
            Column("ConAddress1", "HPA", "addr1", &ExpEngine::GetText, false),
            Column("ConAddress2", "HPA", "addr2", &ExpEngine::GetText, false),
            Column("ConCity", "HPA", "city", &ExpEngine::GetText, false),
            Column("ConState", "HPA", "state", &ExpEngine::GetText, false),
            Column("ConZip", "HPA", "zip", &ExpEngine::GetText, false),
            CustomColumn("ConPhone", "HPA", "phnnumber", &ExpEngine::PhoneWithExtension, false, "Phone", "Phone",
                         kContact, kPhone),
            HiddenColumn("HPA", "phnextn", false).As(FieldRole::PhoneExtension),
            Column("ConType", "H", "atype", &ExpEngine::GetText, false),
            Column("ConType", "H", "atype", &ExpEngine::ConstHealth, false),
            Column("ConDontContact", "HP", "prvuniq", &ExpEngine::ConstYes, true),
        },
        engine.EnrolmentRule(Form("S", false,
                                  {Join("H", "auniq", "S", "suniq"), Join("H", twin.providerColumn, "HP", "prvuniq"),
                                   Join("HP", "prvuniq", "HPA", "prvuniq")})));
}

// Column order follows the twin's flags: history gives key, date, type, hidden hlttrtc, note;
// office visits give key, date, type, note, then MedHistTypeCategory.
DataSetDefinition HealthEntries(ExpEngine& engine, const HealthTwin& twin)
{
    std::vector<DataSetColumn> columns{
        Column("MedHistStdRef", "H", "suniq", &ExpEngine::GetText, true).As(FieldRole::Key),
        Column("MedHistKey", "H", twin.keyColumn, twin.keyConverter, true),
        Column("MedHistDate", "H", twin.dateColumn, &ExpEngine::GetDate, true),
        Column("MedHistTypeRef", "H", twin.typeColumn, twin.typeConverter, true),
    };
    // The treatment code is not written as a line field; it is kept under the HealthTreatment
    // role, directly after the type reference.
    if (twin.treatmentColumn) columns.push_back(HiddenColumn("H", "hlttrtc").As(FieldRole::HealthTreatment));
    columns.push_back(Column("MedHistNote", "H", "hltnotes", &ExpEngine::GetTextOneLine, false));
    if (twin.examCategory)
        columns.push_back(Column("MedHistTypeCategory", "H", twin.keyColumn, &ExpEngine::ConstExam, false));
    // Unlike the provider sets, the status row is also matched on stuuniq here, and the health row
    // is joined straight to studemo by suniq.
    return StudentDataSet(twin.displayName, twin.fileName, {{"H", twin.table}, {"S", "studemo"}},
                          std::move(columns),
                          engine.EnrolmentRule(Form("S", true, {Join("S", "suniq", "H", "suniq")})));
}

}  // namespace

// One row per passing status row of an included student.
void ExpEngine::ExportStudentDemographics()
{
    // The only student set in this file that calls EnrolmentRule without a form; all its other
    // columns come from studemo (S) or the status row (E).
    ExportDataSet(StudentDataSet(
        "Student Demographics", "Students.grt", {{"S", "studemo"}},
        {
            Column("StdKey", "S", "suniq", &ExpEngine::GetText, true).As(FieldRole::Key),
            Column("StdNum", "S", "ident", &ExpEngine::GetText, false),
            Column("StdStateID", "S", "stateid", &ExpEngine::GetText, false),
            Column("StdFirstName", "S", "firstname", &ExpEngine::GetText, false),
            Column("StdMidName", "S", "middlename", &ExpEngine::GetText, false),
            Column("StdLastName", "S", "lastname", &ExpEngine::GetText, false),
            Column("StdNickName", "S", "nickname", &ExpEngine::GetText, false),
            Column("StdSex", "S", "genderc", &ExpEngine::LookupGender, false),
            Column("StdGradeLevel", "E", "graden", &ExpEngine::LookupGradeLevel, false),
            Column("StdEthnicity", "S", "ethnicc", &ExpEngine::LookupEthnic, false),
            Column("StdBirthDate", "S", "birthdate", &ExpEngine::GetDate, false),
            CustomColumn("StdBirthplace", "S", "birthplace", &ExpEngine::GetText, false, "Birthplace", "Birthplace",
                         kBasic, kNone),
            Column("StdEnterDate", "E", "edate", &ExpEngine::GetDate, false),
            Column("StdLeaveDate", "E", "xdate", &ExpEngine::GetDate, false),
            CustomColumn("StdGradYear", "S", "gradyear", &ExpEngine::GetText, false, "GradYear", "Grad Year",
                         kSchool, kNone),
            CustomColumn("StdHomeLang", "S", "homelangc", &ExpEngine::LookupLanguage, false, "HomeLang",
                         "Home Lang", kBasic, kNone),
            Column("StdLanguage", "S", "primlangc", &ExpEngine::LookupLanguage, false),
            Column("StdAddress1", "S", "homeaddr1", &ExpEngine::GetText, false),
            Column("StdAddress2", "S", "homeaddr2", &ExpEngine::GetText, false),
            Column("StdCity", "S", "homecity", &ExpEngine::GetText, false),
            Column("StdState", "S", "homestate", &ExpEngine::GetText, false),
            Column("StdZip", "S", "homezip", &ExpEngine::GetText, false),
            CustomColumn("StdAddrVerif", "S", "addrverif", &ExpEngine::GetText, false, "AddrVerif", "Addr Verif",
                         kContact, kNone),
            CustomColumn("StdAddrUnlist", "S", "unlistaddr", &ExpEngine::GetText, false, "AddrUnlist",
                         "Addr Unlist", kContact, kNone),
            Column("StdMailAddress1", "S", "mailaddr1", &ExpEngine::GetText, false),
            Column("StdMailAddress2", "S", "mailaddr2", &ExpEngine::GetText, false),
            Column("StdMailCity", "S", "mailcity", &ExpEngine::GetText, false),
            Column("StdMailState", "S", "mailstate", &ExpEngine::GetText, false),
            Column("StdMailZip", "S", "mailzip", &ExpEngine::GetText, false),
            CustomColumn("StdEmail", "S", "emailaddr", &ExpEngine::GetText, false, "Email", "Email", kContact,
                         kEmail),
            CustomColumn("StdURL", "S", "url", &ExpEngine::GetText, false, "URL", "URL", kContact, kNone),
            Column("StdComValue", "S", "phnnumber", &ExpEngine::GetText, false),
            // The phone type's code, not its description.
            Column("StdComKind", "S", "phntypec", &ExpEngine::GetText, false),
            CustomColumn("StdPhnMsg", "S", "phnmsg", &ExpEngine::GetTextOneLine, false, "PhnMsg", "PhnMsg", kContact,
                         kNone),
            CustomColumn("StdCitizen", "S", "citizenc", &ExpEngine::LookupCitizenship, false, "Citizen",
                         "Citizenship", kBasic, kNone),
            CustomColumn("StdCountryOrigin", "S", "countryc", &ExpEngine::LookupCountry, false, "CountryOrigin",
                         "Country Origin", kContact, kNone),
            CustomColumn("StdGeoCode", "S", "geocode", &ExpEngine::GetText, false, "GeoCode", "GeoCode", kContact,
                         kNone),
            CustomColumn("StdMarital", "S", "maritalc", &ExpEngine::LookupMaritalStatus, false, "Marital", "Marital",
                         kBasic, kNone),
            CustomColumn("StdMigrantNum", "S", "migrantnum", &ExpEngine::GetText, false, "MigrantNum", "MigrantNum",
                         kSchool, kNone),
            CustomColumn("StdInfoRel", "S", "inforelc", &ExpEngine::LookupInfoRel, false, "InfoRel", "Info Rel",
                         kSchool, kNone),
            Column("StdCounselorRef", "S", "counsfuniq", &ExpEngine::GetText, false),
            Column("StdNote", "S", "stunotes", &ExpEngine::GetTextOneLine, false),
            Column("StdCalRef", "E", "trkuniq", &ExpEngine::GetText, false),
        },
        EnrolmentRule()));
}

void ExpEngine::ExportStudentLockers()
{
    // The student is matched on stuuniq too, and the locker is reached through the stulockr link
    // by lockeruniq, so a student with two locker links gets two lines.
    ExportDataSet(StudentDataSet(
        "Student Lockers", "StudentLockers.grt", {{"S", "studemo"}, {"SLKR", "stulockr"}, {"LKR", "lockers"}},
        {
            Column("StdKey", "S", "suniq", &ExpEngine::GetText, true).As(FieldRole::Key),
            Column("StdLocker", "LKR", "lockerid", &ExpEngine::GetText, false),
            Column("StdCombo", "LKR", "curcomb", &ExpEngine::GetText, false),
        },
        EnrolmentRule(Form("S", true,
                           {Join("S", "suniq", "SLKR", "suniq"), Join("SLKR", "lockeruniq", "LKR", "lockeruniq")}))));
}

// The link table stucon stands in the student's role.
void ExpEngine::ExportStudentContacts()
{
    // The contact-person columns are passed as moreColumns, so they follow ConRelationship; the
    // contact is reached from stucon by conuniq, with no stuuniq match.
    ExportDataSet(StudentDataSet(
        "Student Contacts", "StudentCon.grt", {{"S", "stucon"}, {"CON", "contacts"}},
        {
            Column("ConStdRef", "S", "suniq", &ExpEngine::GetText, true).As(FieldRole::Key),
            Column("ConKey", "CON", "conuniq", &ExpEngine::GetText, true),
            Column("ConType", "S", "contypec", &ExpEngine::LookupContactType, false),
            Column("ConType", "S", "contypec", &ExpEngine::ConstContact, false),
            Column("ConRelationship", "S", "relatec", &ExpEngine::LookupRelate, false),
        },
        EnrolmentRule(Form("S", false, {Join("S", "conuniq", "CON", "conuniq")})), ContactPersonColumns()));
}

// The extension belongs to the contact's link to the phone (conphone), the
// phone record is matched by the number itself.
void ExpEngine::ExportStudentContactPhone()
{
    // ConKey is read from stucon, since contacts is not among this set's tables; the joins go
    // stucon to conphone by conuniq and conphone to phones by the number.
    ExportDataSet(StudentDataSet(
        "Student Contact Phone", "StudentConPhone.grt", {{"S", "stucon"}, {"CPHN", "conphone"}, {"P", "phones"}},
        {
            Column("ConStdRef", "S", "suniq", &ExpEngine::GetText, true).As(FieldRole::Key),
            Column("ConKey", "S", "conuniq", &ExpEngine::GetText, true),
            Column("ConComKind", "P", "phntypec", &ExpEngine::LookupPhoneType, false),
            Column("ConComValue", "P", "phnnumber", &ExpEngine::PhoneWithExtension, false),
            HiddenColumn("CPHN", "phnextn", false).As(FieldRole::PhoneExtension),
            Column("ConComValType", "P", "phnnumber", &ExpEngine::ConstPhone, false),
        },
        EnrolmentRule(Form("S", false,
                           {Join("S", "conuniq", "CPHN", "conuniq"), Join("CPHN", "phnnumber", "P", "phnnumber")}))));
}

// One line per student involvement; the second school table (after the rule's
// tables in the FROM list) gives the name of the school whose code the
// incident carries.
void ExpEngine::ExportStudentConductIncidents()
{
    // afterSchool is empty: the incident, involvement, student and second-school joins all go
    // before the entry date, and only involvements with atype 'S' count, so an incident with three
    // student involvements gives three lines.
    DataSetDefinition set = StudentDataSet(
        "Student Conduct Incidents", "StudentCndIncident.grt",
        {{"INC", "bhvevent"}, {"INV", "bhvinvolv"}, {"S", "studemo"}},
        {
            Column("CndInPerpStdRef", "INV", "auniq", &ExpEngine::GetText, true).As(FieldRole::Key),
            Column("CndInKey", "INC", "bhvevtuniq", &ExpEngine::GetText, true),
            Column("CndInWitnessStdRef", "INC", "rptbyfuniq", &ExpEngine::GetTextNoZero, false),
            Column("CndInDate", "INC", "ddate", &ExpEngine::GetDate, false),
            Column("CndInNote", "INC", "notes", &ExpEngine::GetTextOneLine, false),
            Column("CndInRoomRef", "INC", "locatuniq", &ExpEngine::LookupSchoolLocation, false),
            Column("CndInTypeRef", "INC", "behavec", &ExpEngine::LookupBehavior, false),
            CustomColumn("CndInSchool", "SCH_B", "schname", &ExpEngine::GetText, false, "School", "School",
                         kConductIncident, kNone),
        },
        EnrolmentRule(Form("S", true, {},
                           {Join("INC", "bhvevtuniq", "INV", "bhvevtuniq"), Join("INV", "auniq", "S", "suniq"),
                            Join("INC", "schoolc", "SCH_B", "schoolc"),
                            // The school table holds a row per school and year: matched on the code
                            // alone, every incident would be written once for each year of its school.
                            Join("SCH_B", "schyear", "SCH", "schyear"),
                            Compare("AND", "INV", "atype", "=", "'S'")})));
    // Appended after StudentDataSet has added E, C and SCH, so SCH_B follows them in the table
    // list; the CndInSchool column reads its schname.
    set.tables.push_back({"SCH_B", "school"});
    ExportDataSet(set);
}

void ExpEngine::ExportStudentConductOutcomes()
{
    // Reads bhvinvolv alone, with no bhvevent table: one line per involvement of atype 'S', its
    // incident named only by CndOutInRef.
    ExportDataSet(StudentDataSet(
        "Student Conduct Outcomes", "StudentCndOutcome.grt", {{"INV", "bhvinvolv"}, {"S", "studemo"}},
        {
            Column("CndOutTargetStdRef", "INV", "auniq", &ExpEngine::GetText, true).As(FieldRole::Key),
            Column("CndOutInRef", "INV", "bhvevtuniq", &ExpEngine::GetText, true),
            Column("CndOutKey", "INV", "bhvinvuniq", &ExpEngine::GetText, true),
            Column("CndOutRefereeStaffRef", "INV", "reftofuniq", &ExpEngine::GetTextNoZero, true),
            Column("CndOutTypeRef", "INV", "bhvactc", &ExpEngine::LookupBehaviorAction, true),
            Column("CndOutDemerits", "INV", "bhvpoints", &ExpEngine::GetText, true),
            Column("CndOutNote", "INV", "remarks", &ExpEngine::GetTextOneLine, true),
            CustomColumn("CndOutInvolvement", "INV", "involvec", &ExpEngine::LookupInvolvement, true, "Involvement",
                         "Involvement", kConductOutcome, kNone),
            CustomColumn("CndOutNotifyWho", "INV", "notifywho", &ExpEngine::GetText, true, "NotifyWho", "Notify Who",
                         kConductOutcome, kNone),
            CustomColumn("CndOutNotifyWhen", "INV", "notifywhen", &ExpEngine::GetDate, true, "NotifyWhen",
                         "Notify When", kConductOutcome, kNone),
            CustomColumn("CndOutNotifyHow", "INV", "notifyhow", &ExpEngine::GetText, true, "NotifyHow", "Notify How",
                         kConductOutcome, kNone),
        },
        EnrolmentRule(Form("S", true, {},
                           {Join("INV", "auniq", "S", "suniq"), Compare("AND", "INV", "atype", "=", "'S'")}))));
}

// Both provider sets share ProviderContacts; only the names, the provider column and the
// relationship converter differ.
void ExpEngine::ExportStudentDoctorContact() { ExportDataSet(ProviderContacts(*this, kDoctor)); }
void ExpEngine::ExportStudentDentistContact() { ExportDataSet(ProviderContacts(*this, kDentist)); }

// The only .grt data set that selects DISTINCT rows: a student meets a section
// several times a week, and each meeting has its own schedule row.
void ExpEngine::ExportStudentSchedules()
{
    // The columns hold mstuniq from mstmeet, not the meeting itself, so the schedule rows of one
    // section's meetings give equal lines.
    DataSetDefinition set = StudentDataSet(
        "Student Schedules", "StudentSched.grt", {{"S", "studemo"}, {"SCD", "stusched"}, {"M", "mstmeet"}},
        {
            Column("StdKey", "S", "suniq", &ExpEngine::GetText, true).As(FieldRole::Key),
            Column("StdSecRef", "M", "mstuniq", &ExpEngine::GetText, false),
            Column("StdSecStartDate", "SCD", "edate", &ExpEngine::GetDate, false),
            Column("StdSecEndDate", "SCD", "xdate", &ExpEngine::GetDate, false),
        },
        EnrolmentRule(Form("S", false, {Join("S", "suniq", "SCD", "suniq"), Join("SCD", "meetuniq", "M", "meetuniq")})));
    // Set after StudentDataSet, which does not set it; a student meeting a section on three days
    // has three stusched rows with the same section and dates, and DISTINCT writes them as one
    // line.
    set.distinct = true;
    ExportDataSet(set);
}

// HealthEntries builds both sets from their twins; history reads hlthist and office visits
// hltvisit.
void ExpEngine::ExportHealthHistory() { ExportDataSet(HealthEntries(*this, kHealthHistory)); }
void ExpEngine::ExportHealthOfficeVisits() { ExportDataSet(HealthEntries(*this, kOfficeVisits)); }

// The immunization reaches the student through the health record.
void ExpEngine::ExportHealthImmunizations()
{
    // The immunization links to the health record by hltuniq and the health record to the student
    // by auniq; MedHistStdRef reads H.auniq, which that join makes equal to S.suniq.
    ExportDataSet(StudentDataSet(
        "Health Immunizations", "StudentMedImmun.grt", {{"I", "hltimmun"}, {"H", "health"}, {"S", "studemo"}},
        {
            Column("MedHistStdRef", "H", "auniq", &ExpEngine::GetText, true).As(FieldRole::Key),
            Column("MedHistKey", "I", "immuniq", &ExpEngine::ImmunizationKey, true),
            Column("MedHistDate", "I", "dateadm", &ExpEngine::GetDate, true),
            Column("MedHistTypeRef", "I", "immtypec", &ExpEngine::LookupImmunizationType, true),
            Column("MedHistTypeCategory", "I", "immuniq", &ExpEngine::ConstImmun, false),
        },
        EnrolmentRule(Form("S", true, {Join("I", "hltuniq", "H", "hltuniq"), Join("S", "suniq", "H", "auniq")}))));
}

// The report-card record stands in the student's role: there is no studemo.
void ExpEngine::ExportStudentGrades()
{
    // sturcd stands in as the student under SG with no stuuniq match; each rcdmarks row of a
    // report-card record gives its own line, joined by sturcduniq.
    ExportDataSet(StudentDataSet(
        "Student Grades", "StudentGrades.grt", {{"SG", "sturcd"}, {"G", "rcdmarks"}},
        {
            Column("GrdStdRef", "SG", "suniq", &ExpEngine::GetText, true).As(FieldRole::Key),
            Column("GrdSecRef", "SG", "mstuniq", &ExpEngine::GetText, true),
            Column("GrdBinRef", "SG", "termc", &ExpEngine::GetText, true),
            Column("GrdKind", "G", "marktypc", &ExpEngine::GetText, false),
            Column("GrdValue", "G", "markawd", &ExpEngine::GetText, false),
        },
        EnrolmentRule(Form("SG", false, {Join("SG", "sturcduniq", "G", "sturcduniq")}))));
}

void ExpEngine::ExportStudentGradeCommentsAndSummaryAttendance()
{
    // Only sturcd is read and afterSchool is empty, so the rule's own conditions are all that tie
    // each report-card record to a status row; each record gives one line.
    ExportDataSet(StudentDataSet(
        "Student Grade Comments and Summary Attendance", "StudentGradesAtt.grt", {{"SG", "sturcd"}},
        {
            Column("GrdStdRef", "SG", "suniq", &ExpEngine::GetText, true).As(FieldRole::Key),
            Column("GrdSecRef", "SG", "mstuniq", &ExpEngine::GetText, true),
            Column("GrdBinRef", "SG", "termc", &ExpEngine::GetText, true),
            CustomColumn("GrdComm1", "SG", "comment1", &ExpEngine::GradeCommentKey, false, "Comm1", "C1", kGrade,
                         kNone),
            CustomColumn("GrdComm2", "SG", "comment2", &ExpEngine::GradeCommentKey, false, "Comm2", "C2", kGrade,
                         kNone),
            CustomColumn("GrdComm3", "SG", "comment3", &ExpEngine::GradeCommentKey, false, "Comm3", "C3", kGrade,
                         kNone),
            CustomColumn("GrdComm4", "SG", "comment4", &ExpEngine::GradeCommentKey, false, "Comm4", "C4", kGrade,
                         kNone),
            Column("GrdUnExcAbs", "SG", "perabsent", &ExpEngine::GetText, false),
            Column("GrdTardy", "SG", "pertardy", &ExpEngine::GetText, false),
        },
        EnrolmentRule(Form("SG", false, {}))));
}

// The school's comment codes, of every year: a school-level table without the
// enrolment rule or the row filter. Here S is the school and C the comments.
void ExpEngine::ExportGradeComments()
{
    // Built by hand rather than through StudentDataSet, so none of the rule's tables, its hidden
    // columns or the row filter are added.
    DataSetDefinition set;
    set.displayName = "Grade Comments";
    set.fileName = "GradeComments.grt";
    // C names rcdcomm here, not track as in the rule's tables; no rule is applied, so the alias
    // cannot clash.
    set.tables = {{"C", "rcdcomm"}, {"S", "school"}};
    // schuniq goes last as a hidden column, the same way the school-structure sets select it.
    set.columns = {
        Column("GrdScoreKey", "C", "rcdcommc", &ExpEngine::GradeCommentKey, true),
        Column("GrdScoreCode", "C", "rcdcommc", &ExpEngine::GetText, false),
        Column("GrdScoreDesc", "C", "descript", &ExpEngine::GetText, false),
        HiddenColumn("S", "schuniq"),
    };
    // The school is picked by its number alone, with no year condition, which is what brings in
    // the comment codes of each year's school row.
    set.conditions = {SchoolNumberCondition("S"), Join("S", "schoolc", "C", "schoolc")};
    ExportDataSet(set);
}
