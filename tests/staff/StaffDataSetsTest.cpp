// The four staff files against the staff tests' SIS: each compared with its
// golden file as a multiset of lines (the SIS returns rows in no promised
// order), and the staff selection rule's cases by the staff keys that reach
// the files, with and without an inactive cut-off.
//
// The golden files under golden/staff/ show: a member active in two tracks
// (two lines that differ in dates, position, supervision and calendar), one
// leaving today (kept), a gender and a phone type without a description
// (the code itself), the staff key facuniq beside funiq in Staff.grt and
// funiq in the other files, phones with and without an extension, and a
// contact with two phones linked to two members.
#include <algorithm>
#include <set>

#include "StaffSis.h"

using namespace stafftest;

namespace {

std::vector<std::string> Golden(const std::string& name)
{
    return SortedLines(std::string(KORVATH_SOURCE_DIR) + "/tests/staff/golden/staff/" + name);
}

// The values of one column (0-based) of the lines of a table file, as a set.
std::multiset<std::string> Column(const std::vector<std::string>& lines, size_t column)
{
    std::multiset<std::string> values;
    for (const std::string& line : lines) {
        size_t start = 0;
        for (size_t i = 0; i < column && start != std::string::npos; ++i) {
            start = line.find('\t', start);
            if (start != std::string::npos) ++start;
        }
        if (start == std::string::npos) {
            values.insert("<missing>");
            continue;
        }
        values.insert(line.substr(start, line.find('\t', start) - start));
    }
    return values;
}

size_t Fields(const std::string& line) { return static_cast<size_t>(std::count(line.begin(), line.end(), '\t')) + 1; }

void WriteStaffFiles(StaffEngine* engine)
{
    engine->ExportStaffDemographics();
    engine->ExportStaffPhone();
    engine->ExportStaffContacts();
    engine->ExportStaffContactPhone();
}

}  // namespace

using StaffDataSets = StaffTest;

TEST_F(StaffDataSets, TheFourFilesMatchTheirGoldenFiles)
{
    Prepare();
    WriteStaffFiles(engine);
    struct File {
        const char* name;
        size_t fields;
    } files[] = {{"Staff.grt", 35}, {"StaffPhones.grt", 4}, {"StaffCon.grt", 18}, {"StaffConPhone.grt", 5}};
    for (const File& file : files) {
        const std::vector<std::string> lines = SortedLines(Out(file.name));
        EXPECT_EQ(lines, Golden(file.name)) << file.name;
        for (const std::string& line : lines) EXPECT_EQ(Fields(line), file.fields) << file.name << ": " << line;
    }
    // Each data set is one progress step with its display name.
    std::vector<std::string> steps;
    for (const LogLine& line : log)
        if (line.method == "BridgeTaskBase::PutJobText") steps.push_back(line.message);
    EXPECT_EQ(std::vector<std::string>(steps.end() - 4, steps.end()),
              (std::vector<std::string>{"Reading Staff Demographics...", "Reading Staff Phone...",
                                        "Reading Staff Contacts...", "Reading Staff Contact Phone..."}));
}

TEST_F(StaffDataSets, WithoutACutOffStaffWhoLeftBeforeTodayAreLeftOut)
{
    Prepare();
    WriteStaffFiles(engine);
    const std::multiset<std::string> staff = Column(SortedLines(Out("Staff.grt")), 1);  // funiq
    // 701 twice (two tracks); 705 leaves today; 702 left yesterday, 703 has no
    // entry date, 704 is another school's, 711 was here last year, 712 and
    // 713 left in May and June.
    EXPECT_EQ(staff.count("701"), 2u);
    EXPECT_EQ(staff.count("705"), 1u);
    for (const char* gone : {"702", "703", "704", "711", "712", "713"}) EXPECT_EQ(staff.count(gone), 0u) << gone;
    // ... and from every other file: 702's phone, contact and contact phone are linked.
    for (const char* file : {"StaffPhones.grt", "StaffCon.grt", "StaffConPhone.grt"})
        EXPECT_EQ(Column(SortedLines(Out(file)), 0).count("702"), 0u) << file;
}

TEST_F(StaffDataSets, WithACutOffALeaveDateOnItQualifiesAndOneBeforeItDoesNot)
{
    Prepare(XDate("mm/dd/yyyy", "06/01/2013"));
    WriteStaffFiles(engine);
    const std::multiset<std::string> staff = Column(SortedLines(Out("Staff.grt")), 1);
    EXPECT_EQ(staff.count("702"), 1u);  // left yesterday, after the cut-off
    EXPECT_EQ(staff.count("713"), 1u);  // left on the cut-off
    EXPECT_EQ(staff.count("712"), 0u);  // left the day before it
    EXPECT_EQ(staff.count("705"), 1u);
    for (const char* gone : {"703", "704", "711"}) EXPECT_EQ(staff.count(gone), 0u) << gone;
    EXPECT_EQ(Column(SortedLines(Out("StaffPhones.grt")), 0).count("702"), 1u);
    EXPECT_EQ(Column(SortedLines(Out("StaffCon.grt")), 0).count("702"), 1u);
    EXPECT_EQ(Column(SortedLines(Out("StaffConPhone.grt")), 0).count("702"), 1u);
}

TEST_F(StaffDataSets, TheStaffFileCarriesFacuniqAsItsKeyAndTheOthersFuniq)
{
    Prepare();
    WriteStaffFiles(engine);
    const std::vector<std::string> staff = SortedLines(Out("Staff.grt"));
    EXPECT_EQ(Column(staff, 0).count("FA701"), 2u);
    EXPECT_EQ(Column(staff, 0).count("701"), 0u);
    EXPECT_EQ(Column(SortedLines(Out("StaffPhones.grt")), 0).count("701"), 4u);  // two phones, two tracks
    EXPECT_EQ(Column(SortedLines(Out("StaffPhones.grt")), 0).count("FA701"), 0u);
    EXPECT_EQ(Column(SortedLines(Out("StaffCon.grt")), 0).count("701"), 2u);
    EXPECT_EQ(Column(SortedLines(Out("StaffConPhone.grt")), 0).count("701"), 4u);  // two phones, two tracks
}

TEST_F(StaffDataSets, TheHeadersListTheHostFieldsInOrderAndTheCustomFieldsAreDeclaredOnce)
{
    Prepare();
    WriteStaffFiles(engine);
    EXPECT_EQ(engine->HeaderFields("Staff Demographics"),
              "StaffKey,funiq,StaffNum,StaffSalutation,StaffFirstName,StaffMidName,StaffLastName,StaffSex,"
              "StaffEthnicity,StaffBirthDate,StaffEnterDate,StaffLeaveDate,StaffEduLvl,StaffBarUnit,StaffPosition,"
              "StaffSupervise,StaffAddress1,StaffAddress2,StaffCity,StaffState,StaffZip,StaffAddrVerif,"
              "StaffAddrUnlist,StaffMailAddress1,StaffMailAddress2,StaffMailCity,StaffMailState,StaffMailZip,"
              "StaffEmail,StaffURL,StaffCitizen,StaffCountryOrigin,StaffMarital,StaffNote,StaffCalRef");
    EXPECT_EQ(engine->HeaderFields("Staff Phone"), "StaffKey,StaffComKind,StaffComValue,StaffComValType");
    EXPECT_EQ(engine->HeaderFields("Staff Contacts"),
              "ConStaffRef,ConKey,ConType,ConRelationship,ConSalutation,ConFirstName,ConMidName,ConLastName,"
              "ConAddress1,ConAddress2,ConCity,ConState,ConZip,ConCountry,ConEmployer,ConOccupation,ConLanguage,"
              "ConEmail");
    EXPECT_EQ(engine->HeaderFields("Staff Contact Phone"), "ConStaffRef,ConKey,ConComKind,ConComValue,ConComValType");
    // "Email" is declared by the staff and the contacts alike: the first declaration stays.
    EXPECT_EQ(engine->CustomFields(),
              "EduLvl|Edu Lvl|#customschoolfield|noformat,BarUnit|Bar Unit|#customschoolfield|noformat,"
              "Supervise|Supervise|#customschoolfield|noformat,AddrVerif|Addr Verif|#customcomfield|noformat,"
              "AddrUnlist|Addr Unlist|#customcomfield|noformat,Email|Email|#customcomfield|email,"
              "URL|URL|#customcomfield|noformat,Citizen|Citizenship|#custombasicfield|noformat,"
              "CountryOrigin|Country Origin|#customcomfield|noformat,Marital|Marital|#custombasicfield|noformat,"
              "Employer|Employer|#customcomfield|noformat,Occupation|Occupation|#customcomfield|noformat");
}

namespace {

// The statement of the last query, as the query builder logged it.
std::string LastStatement(const std::vector<std::string>& messages)
{
    std::string statement;
    const std::string head = "BuildQuery Finished:";
    for (const std::string& m : messages)
        if (m.compare(0, head.size(), head) == 0) statement = m.substr(head.size());
    return statement;
}

}  // namespace

TEST_F(StaffDataSets, TheStatementsFollowTheStaffSelectionRule)
{
    Prepare(XDate("mm/dd/yyyy", "06/01/2013"));
    engine->ExportStaffPhotos();
    EXPECT_EQ(LastStatement(Messages(9)),
              "SELECT F.\"facuniq\", F.\"ident\", P.\"facphoto\", SCH.\"schuniq\", E.\"edate\", E.\"xdate\" FROM "
              "\"facdemo\" F WITH (NOLOCK) , \"facphoto\" P WITH (NOLOCK) , \"facstat\" E WITH (NOLOCK) , "
              "\"track\" C WITH (NOLOCK) , \"school\" SCH WITH (NOLOCK)   WHERE SCH.\"schuniq\" = '100' AND "
              "SCH.\"schoolc\" = C.\"schoolc\" AND SCH.\"schyear\" = C.\"schyear\" AND C.\"trkuniq\" = "
              "E.\"trkuniq\" AND E.\"funiq\" = F.\"funiq\" AND E.\"facuniq\" = F.\"facuniq\" AND P.\"funiq\" = "
              "F.\"funiq\" AND SCH.\"schyear\" = P.\"schyear\" AND P.\"facphoto\" IS NOT NULL AND E.\"edate\" IS "
              "NOT NULL AND (  E.\"xdate\" IS NULL OR E.\"xdate\" >= '2013-06-01') ORDER BY F.\"facuniq\"");

    log.clear();
    engine->SetCutoff(XDate());
    engine->ExportStaffPhone();
    EXPECT_EQ(LastStatement(Messages(9)),
              "SELECT FP.\"funiq\", P.\"phntypec\", P.\"phnnumber\", FP.\"phnextn\", P.\"phnnumber\", "
              "SCH.\"schuniq\", E.\"edate\", E.\"xdate\" FROM \"facphone\" FP WITH (NOLOCK) , \"phones\" P WITH "
              "(NOLOCK) , \"facstat\" E WITH (NOLOCK) , \"track\" C WITH (NOLOCK) , \"school\" SCH WITH (NOLOCK)   "
              "WHERE SCH.\"schuniq\" = '100' AND FP.\"phnnumber\" = P.\"phnnumber\" AND SCH.\"schoolc\" = "
              "C.\"schoolc\" AND SCH.\"schyear\" = C.\"schyear\" AND C.\"trkuniq\" = E.\"trkuniq\" AND "
              "E.\"funiq\" = FP.\"funiq\" AND E.\"edate\" IS NOT NULL AND ( E.\"xdate\" >= '2013-10-01' OR "
              "E.\"xdate\" IS NULL)");
}

TEST_F(StaffDataSets, AnOptionalColumnTheSisLacksIsLeftOutOfFileHeaderAndCustomFields)
{
    Sql("ALTER TABLE facdemo DROP COLUMN url; ALTER TABLE facphone DROP COLUMN phnextn;");
    Prepare();
    engine->ExportStaffDemographics();
    engine->ExportStaffPhone();
    Sql("ALTER TABLE facdemo ADD COLUMN url VARCHAR(80); ALTER TABLE facphone ADD COLUMN phnextn VARCHAR(8);"
        "UPDATE facdemo SET url = CASE funiq WHEN 701 THEN 'http://north.example/adams' ELSE '' END;"
        "UPDATE facphone SET phnextn = CASE WHEN phnnumber = '(612) 555-0702' THEN '12' "
        "WHEN phnnumber = '(612) 555-0704' THEN NULL ELSE '' END;");

    const std::vector<std::string> staff = SortedLines(Out("Staff.grt"));
    ASSERT_EQ(staff.size(), Golden("Staff.grt").size());
    for (const std::string& line : staff) EXPECT_EQ(Fields(line), 34u) << line;
    EXPECT_EQ(engine->HeaderFields("Staff Demographics").find("StaffURL"), std::string::npos);
    EXPECT_EQ(engine->CustomFields().find("URL|"), std::string::npos);
    // Without the extension column every number stands alone; still four columns.
    const std::vector<std::string> phones = SortedLines(Out("StaffPhones.grt"));
    EXPECT_EQ(Column(phones, 2), (std::multiset<std::string>{"(612) 555-0701", "(612) 555-0701", "(612) 555-0702",
                                                              "(612) 555-0702", "(612) 555-0704"}));
    for (const std::string& line : phones) EXPECT_EQ(Fields(line), 4u) << line;
}

// A fraction of a second never carries a date into a day that does not exist
// (9999-12-31 at its last microsecond stays 12/31/9999), and a date outside the
// calendar the program keeps (the OLE dates' years 100 to 9999) is written
// empty, counted and logged at level 4 as a date that cannot be read.
TEST_F(StaffDataSets, DatesAtTheEndsOfTheCalendarKeepTheirDayOrAreWrittenEmptyAndLogged)
{
    Sql("UPDATE facdemo SET birthdate = '9999-12-31 23:59:59.999999' WHERE funiq = 701;"
        "UPDATE facdemo SET birthdate = '0001-01-01' WHERE funiq = 706;"
        "UPDATE facdemo SET birthdate = '0099-12-31 23:59:59' WHERE funiq = 708;");
    Prepare();
    engine->ExportStaffDemographics();
    Sql("UPDATE facdemo SET birthdate = '1970-02-03' WHERE funiq = 701;"
        "UPDATE facdemo SET birthdate = NULL WHERE funiq IN (706, 708);");

    const std::vector<std::string> staff = SortedLines(Out("Staff.grt"));
    std::multiset<std::string> birthdates;
    for (const std::string& line : staff)
        if (line.rfind("FA701\t", 0) == 0 || line.rfind("FA706\t", 0) == 0 || line.rfind("FA708\t", 0) == 0)
            birthdates.insert(line.substr(0, 5) + "=" + *Column({line}, 9).begin());
    EXPECT_EQ(birthdates, (std::multiset<std::string>{"FA701=12/31/9999", "FA701=12/31/9999", "FA706=",
                                                      "FA708="}));
    EXPECT_EQ(Messages(4), (std::vector<std::string>{
                               "Staff Demographics: 2 rows written with an empty date: their date cannot be read (key FA706 "
                               "birthdate: The date 0001-01-01 is outside the range of an OLE date; key FA708 "
                               "birthdate: The date 0099-12-31 is outside the range of an OLE date)."}));
}
