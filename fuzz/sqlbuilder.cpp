// The SQL builder fed hostile school, district and cut-off values: the input is
// the three values, separated by NUL bytes. The school goes into the enrolment
// rule as the data sets use it, the district into a condition as the school list
// puts it, the cut-off (parsed as the run parses it) into the leave-date window;
// the statement is built and run on the sample SIS's schema.
//
// Besides crashes: the statement keeps its shape. With every string literal taken
// out it is the statement a plain value gives, and its literals read back as the
// values given: a value never becomes SQL. The database accepts it.
#include "ExpEngine.h"
#include "FuzzSupport.h"
#include "XException.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Engine : public ExpEngine {
public:
    void Set(const XString& school, const XDate& cutoff) {
        schoolNumber = school;
        inactiveCutoff = cutoff;
    }
};

Engine* engine = nullptr;

// The statement with the content of every string literal replaced by "?", and
// the contents, "''" read as one quote. False when a literal is not closed.
bool Split(const std::string& sql, std::string& skeleton, std::vector<std::string>& literals) {
    skeleton.clear();
    literals.clear();
    for (size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] != '\'') {
            skeleton += sql[i];
            continue;
        }
        std::string literal;
        for (++i;; ++i) {
            if (i >= sql.size()) return false;
            if (sql[i] == '\'') {
                if (i + 1 < sql.size() && sql[i + 1] == '\'') {
                    literal += '\'';
                    ++i;
                    continue;
                }
                break;
            }
            literal += sql[i];
        }
        skeleton += "'?'";
        literals.push_back(literal);
    }
    return true;
}

std::string Statement(const XString& school, const XString& district, const XDate& cutoff, bool run) {
    engine->Set(school, cutoff);
    DataSetDefinition query;
    query.displayName = "Students";
    query.tables = {{"S", "studemo"}, {"E", "stustat"}, {"C", "track"}, {"SCH", "school"}};
    query.columns = {HiddenColumn("S", "suniq", false)};
    query.conditions = engine->EnrolmentRule();
    query.conditions.push_back(
        Compare("AND", "SCH", "schdistc", "=", ExpEngine::SqlStringLiteral(district).CStr()));
    engine->BeginQueryTable(query.displayName, XString(), false);
    engine->DeclareQuery(query);
    const std::string statement = engine->BuildQuery().CStr();
    if (run && !engine->OpenQuery()) {
        std::fprintf(stderr, "the database refused: %s\n", statement.c_str());
        std::abort();
    }
    engine->EndQueryTable();
    return statement;
}

[[noreturn]] void Fail(const char* what, const std::string& statement) {
    std::fprintf(stderr, "%s: %s\n", what, statement.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Sandbox& sandbox = fuzz::Sandbox::Get();
    fuzz::StartApplication();
    const std::string sis = sandbox.Work() + "../sis";
    const std::string make = std::string("bash '") + KORVATH_SOURCE_DIR + "/samples/make-sis.sh' '" +
                             KORVATH_SOURCE_DIR + "/samples/sis/schema.sql' '" + sis + "' FuzzSIS >/dev/null";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "could not make the SIS: %s\n", make.c_str());
        std::abort();
    }
    setenv("ODBCSYSINI", sis.c_str(), 1);
    setenv("ODBCINI", (sis + "/odbc.ini").c_str(), 1);
    engine = new Engine;
    engine->SetDataSource("FuzzSIS");
    engine->Connect(engine->BuildConnectionString(XString("FuzzSIS"), "", ""));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> values(3);
    size_t part = 0;
    for (size_t i = 0; i < size && part < 3; ++i) {
        if (data[i] == 0)
            ++part;
        else
            values[part] += static_cast<char>(data[i]);
    }
    const XString school(values[0].c_str());
    const XString district(values[1].c_str());
    XDate cutoff;
    if (!cutoff.Parse("mm/dd/yyyy", values[2].c_str()) || cutoff.IsNull()) cutoff = XDate();

    try {
        const std::string hostile = Statement(school, district, cutoff, true);
        const std::string plain = Statement(XString("1"), XString("1"), cutoff, false);
        std::string hostileSkeleton, plainSkeleton;
        std::vector<std::string> hostileLiterals, plainLiterals;
        if (!Split(hostile, hostileSkeleton, hostileLiterals)) Fail("a literal is not closed", hostile);
        Split(plain, plainSkeleton, plainLiterals);
        if (hostileSkeleton != plainSkeleton) Fail("the statement changed its shape", hostile);
        if (hostileLiterals.empty() || hostileLiterals.front() != values[0] ||
            hostileLiterals.back() != values[1])
            Fail("a literal does not read back as its value", hostile);
    } catch (const XException& e) {
        Fail("the statement could not be made", e.what());
    }
    return 0;
}
