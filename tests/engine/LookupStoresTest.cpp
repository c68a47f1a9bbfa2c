// What the look-up stores keep of the rows they read: one pair per key, chosen
// so that the order in which the SIS returns the rows changes nothing, and no
// pair for a calendar day without a term number.
#include "EngineSis.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "StringPair.h"

using namespace enginetest;

using LookupStores = EngineTest;

// The same rows of a code table, inserted in one order and in the other (the
// SQLite driver returns them in the order they were inserted): the store is the
// same, and a code stored twice keeps its smallest description.
TEST_F(LookupStores, ACodeStoredTwiceKeepsItsSmallestDescriptionWhateverTheReadOrder)
{
    const char* const orders[] = {
        "('B', 'Bravo'), ('a', 'lower'), ('B', 'Beta'), ('A', 'upper'), ('B', 'beta')",
        "('B', 'beta'), ('A', 'upper'), ('B', 'Beta'), ('a', 'lower'), ('B', 'Bravo')",
    };
    std::vector<std::string> stores;
    for (const char* rows : orders) {
        SCOPED_TRACE(rows);
        Sql(std::string("ALTER TABLE zgender RENAME TO zgender_saved;"
                        "CREATE TABLE zgender (genderc VARCHAR(10), descript VARCHAR(60));"
                        "INSERT INTO zgender VALUES ") +
            rows + ";");
        const bool result = engine->Execute(RunParams(), 0);
        Sql("DROP TABLE zgender; ALTER TABLE zgender_saved RENAME TO zgender;");
        ASSERT_TRUE(result);
        stores.push_back(StorePairs(ExpEngine::kGender));
    }
    // Byte-wise: "Beta" < "Bravo" < "beta".
    EXPECT_EQ(stores[0], "A=upper,B=Beta,a=lower");
    EXPECT_EQ(stores[1], stores[0]);
}

// Most calendar days carry no term number. A term whose start or end number is
// missing must not find the date of such a day: here the day before the first
// numbered day of track 1 came right after term 1 in the loader's order, and
// used to give "No term numbers" 08/30/2013 to 08/29/2013, its end before its
// start.
TEST_F(LookupStores, CalendarDaysWithoutATermNumberMakeNoPair)
{
    Sql("INSERT INTO trkcal VALUES ('1', '2013-08-30', NULL, 0), ('1', '2013-09-10', '', 7),"
        " ('1', '2013-09-11', NULL, 8);"
        "INSERT INTO zterm VALUES ('NX', 'No term numbers', NULL, NULL), ('NE', 'Empty numbers', '', '');"
        "INSERT INTO trkterms VALUES ('1', 'NX'), ('1', 'NE');");
    const bool result = engine->Execute(RunParams(), 1);  // Terms, then the first data set that fails
    const std::string terms = ReadBytes(Folder() + "out/Terms.grt");
    Sql("DELETE FROM trkcal WHERE yearday IN (0, 7, 8) AND trkuniq = '1';"
        "DELETE FROM zterm WHERE termc IN ('NX', 'NE'); DELETE FROM trkterms WHERE termc IN ('NX', 'NE');");

    EXPECT_FALSE(result);  // the fixture has no cycle days
    EXPECT_EQ(StorePairs(ExpEngine::kTermDate), "1=09/02/2013,2=09/05/2013,3=09/09/2013");
    EXPECT_NE(terms.find("NX\tNo term numbers\t\t\r\n"), std::string::npos) << terms;
    EXPECT_NE(terms.find("NE\tEmpty numbers\t\t\r\n"), std::string::npos) << terms;
    EXPECT_NE(terms.find("S1\tSemester 1\t09/02/2013\t09/08/2013\r\n"), std::string::npos) << terms;
}
