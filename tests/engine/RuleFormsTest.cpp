// The condition rows of the shared rules, in the forms the data sets use them,
// as the WHERE clauses the query builder makes of them.
#include "EngineSis.h"

using namespace enginetest;

namespace {

// The WHERE clause of a query over tables with the conditions, declared
// through the data-set mechanism (nothing is run).
std::string WhereClause(ProbeEngine* engine, const std::vector<DataSetTable>& tables, const ConditionList& conditions)
{
    DataSetDefinition query;
    query.displayName = "Rule";
    query.tables = tables;
    query.columns = {HiddenColumn(tables.front().alias, "trkuniq", false)};
    query.conditions = conditions;
    engine->BeginQueryTable(query.displayName, XString(), false);
    engine->DeclareQuery(query);
    const std::string statement = engine->BuildQuery().CStr();
    engine->EndQueryTable();
    const size_t where = statement.find(" WHERE ");
    return where == std::string::npos ? statement : statement.substr(where + 7);
}

const std::vector<DataSetTable> kStudentTables = {{"STU", "studemo"}, {"E", "stustat"}, {"C", "track"},
                                                  {"SCH", "school"}};

}  // namespace

using RuleFormsTest = EngineTest;

TEST_F(RuleFormsTest, EnrolmentRuleForms)
{
    engine->ConnectTo("EngineSIS");
    engine->SetSchool("O'Neil");

    // Another student alias, no stuuniq join, joins of the data set's own after
    // the school number and before the entry date; no cut-off.
    EnrolmentForm form;
    form.studentAlias = "STU";
    form.stuuniqJoin = false;
    form.afterSchool = {Join("STU", "suniq", "E", "suniq")};
    form.beforeEntryDate = {Join("C", "trkuniq", "E", "trkuniq", "<>")};
    EXPECT_EQ(WhereClause(engine, kStudentTables, engine->EnrolmentRule(form)),
              "SCH.\"schuniq\" = 'O''Neil' AND STU.\"suniq\" = E.\"suniq\" AND SCH.\"schoolc\" = C.\"schoolc\" "
              "AND SCH.\"schyear\" = C.\"schyear\" AND C.\"trkuniq\" = E.\"trkuniq\" AND E.\"suniq\" = STU.\"suniq\" "
              "AND C.\"trkuniq\" <> E.\"trkuniq\" AND E.\"edate\" IS NOT NULL "
              "AND ( E.\"xdate\" >= '2013-10-01' OR E.\"xdate\" IS NULL)");

    // The staff rule with a cut-off: the other form of the leave-date window.
    engine->SetCutoff(XDate().SetYMD(2013, 6, 1));
    const std::vector<DataSetTable> staffTables = {{"F", "facdemo"}, {"E", "facstat"}, {"C", "track"},
                                                   {"SCH", "school"}};
    EXPECT_EQ(WhereClause(engine, staffTables, engine->StaffSelectionRule()),
              "SCH.\"schuniq\" = 'O''Neil' AND SCH.\"schoolc\" = C.\"schoolc\" AND SCH.\"schyear\" = C.\"schyear\" "
              "AND C.\"trkuniq\" = E.\"trkuniq\" AND E.\"funiq\" = F.\"funiq\" AND E.\"edate\" IS NOT NULL "
              "AND (  E.\"xdate\" IS NULL OR E.\"xdate\" >= '2013-06-01')");

    // The track scope of the school-structure sets.
    const std::vector<DataSetTable> structureTables = {{"D", "trkcal"}, {"C", "track"}, {"S", "school"}};
    EXPECT_EQ(WhereClause(engine, structureTables, engine->TrackScope({Join("C", "trkuniq", "D", "trkuniq")})),
              "S.\"schuniq\" = 'O''Neil' AND C.\"trkuniq\" = D.\"trkuniq\" AND S.\"schoolc\" = C.\"schoolc\" "
              "AND S.\"schyear\" = C.\"schyear\"");
    engine->Disconnect();
}

// A condition that names a table the query does not have fails the data set
// with its name instead of reaching the query builder.
TEST_F(RuleFormsTest, AConditionOnAnUnknownAliasFailsTheDataSet)
{
    engine->ConnectTo("EngineSIS");
    engine->SetSchool("100");
    try {
        WhereClause(engine, {{"C", "track"}}, engine->TrackScope({}));
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_STREQ(e.what(), "The query of Rule names the table S, which it does not have.");
    }
    engine->Disconnect();
}
