/*
 * Builds the staff tests' SIS once per test program and gives the fixture its tools. A global
 * gtest environment makes a temporary folder, writes the three SQL sources into one script, runs
 * the sample script on it, and points the ODBC driver manager at the folder's ini files. StaffTest
 * fixes the clock, makes a fresh engine and collects its log lines, which Messages filters by
 * level. Prepare connects the engine to "StaffSIS" and starts an import, and Sql writes to the
 * same database file directly. The file helpers read table files as sorted CR LF lines, so tests
 * can compare them with golden files in any row order.
 */
#include "StaffSis.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SISExpCustomField.h"
#include "SISExpHeader.h"
#include "SISExpHeaderField.h"
#include "XFileSpec.h"
#include "database.h"

#include <sqlite3.h>

namespace stafftest {

namespace {

// The SIS folder holding staff.sql, sis.db and odbc.ini; Sql and TearDown both use it.
std::string g_folder;

class StaffSisEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/staff-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        g_folder = pattern;
        const std::string source = KORVATH_SOURCE_DIR;
        std::ofstream sql(g_folder + "/staff.sql");
        for (const char* part : {"/samples/sis/schema.sql", "/samples/sis/photos.sql", "/tests/staff/staff-sis.sql"}) {
            const std::string text = ReadFile(source + part);
            // ReadFile returns empty for a missing file, so this stops set-up before an incomplete
            // script is run.
            ASSERT_FALSE(text.empty()) << part;
            sql << text << "\n";
        }
        sql.close();
        const std::string command = "bash '" + source + "/samples/make-sis.sh' '" + g_folder + "/staff.sql' '" +
                                    g_folder + "' StaffSIS >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Set before any connection, so the data source "StaffSIS" is looked up in this folder's
        // ini files.
        setenv("ODBCSYSINI", g_folder.c_str(), 1);
        setenv("ODBCINI", (g_folder + "/odbc.ini").c_str(), 1);
    }

    void TearDown() override
    {
        // Empty when set-up failed before mkdtemp, so nothing is removed.
        if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
    }
};

// Registering at static initialisation makes gtest run SetUp once before every test and TearDown
// after them all.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new StaffSisEnvironment);

}  // namespace

std::string StaffEngine::HeaderFields(const char* displayName) const
{
    XVectorIterator<SISExpHeader> it(headers);
    // The first header whose display name matches is the one returned.
    while (const SISExpHeader* header = it.Next()) {
        if (header->GetName() != displayName) continue;
        std::string names;
        // The separator goes before every field but the first, e.g. A, B, C gives "A,B,C".
        for (uint32_t i = 0; i < header->GetFieldCount(); ++i)
            names += (i ? "," : "") + std::string(header->GetField(i)->GetName().CStr());
        return names;
    }
    return "<none>";
}

std::string StaffEngine::CustomFields() const
{
    std::string fields;
    XVectorIterator<SISExpCustomField> it(mainCustomFields);
    while (const SISExpCustomField* f = it.Next())
        fields += (fields.empty() ? "" : ",") + std::string(f->GetName().CStr()) + "|" + f->GetTitle().CStr() + "|" +
                  f->GetType().CStr() + "|" + f->GetFourth().CStr();
    return fields;
}

void StaffTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    // TearDown puts SystemNow back, so a fixed "today" never leaks past the test.
    XClock::Now = FixedNow;
    engine = new StaffEngine();
    QObject::connect(engine, &AppTaskBase::writeLog,
                     [this](int level, const QString& message, const QString& method) {
                         log.push_back({level, message.toStdString(), method.toStdString()});
                     });
}

void StaffTest::TearDown()
{
    delete engine;
    XClock::Now = XClock::SystemNow;
}

void StaffTest::Prepare(const XDate& cutoff)
{
    engine->SetSchool("100");
    engine->SetCutoff(cutoff);
    engine->SetDataSource("StaffSIS");
    engine->Connect(engine->BuildConnectionString(XString("StaffSIS"), "", ""));
    engine->LoadLUTs();
    ASSERT_TRUE(engine->SetGRXFolder(QString::fromStdString(Out())));
    engine->StartImport();
}

void StaffTest::Sql(const std::string& statements)
{
    sqlite::Database db;
    // Read-write on the file itself, bypassing the ODBC path the engine uses.
    db.Open((g_folder + "/sis.db").c_str(), SQLITE_OPEN_READWRITE);
    db.Execute(statements.c_str());
    db.Close();
}

std::vector<std::string> StaffTest::Messages(int level) const
{
    std::vector<std::string> messages;
    for (const LogLine& line : log)
        if (level < 0 || line.level == level) messages.push_back(line.message);
    return messages;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> SortedLines(const std::string& path)
{
    const std::string text = ReadFile(path);
    std::vector<std::string> lines;
    size_t start = 0;
    // For "a\r\nb", "b" has no CR LF: the expectation fails, the line is still kept, and start
    // passes the end.
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << path << ": the last line has no CR LF";
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << path << ": a line break inside " << line;
        lines.push_back(line);
        start = end + 2;
    }
    // Sorting lets the golden comparison ignore the SIS's row order.
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    // The error_code overload turns a missing folder into an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace stafftest
