// The connection string for each shape of data source, user and password, and
// the display names of the database types.
#include <gtest/gtest.h>

#include "DataAccessFixture.h"
#include "AdoText.h"
#include "XException.h"
#include "ado/ConnectionString.h"

using datest::TestAccess;

TEST(ConnectionStringTest, EachInputShapeGivesItsString) {
    struct Case {
        const char* source;
        const char* user;
        const char* password;
        const char* expected;
    };
    const Case cases[] = {
        {"KorvathDSN", nullptr, nullptr,
         "Provider=MSDASQL;Persist Security Info=False;Data Source=KorvathDSN;Trusted_Connection=yes;"},
        {"KorvathDSN", "", "secret",  // a password without a user is not used
         "Provider=MSDASQL;Persist Security Info=False;Data Source=KorvathDSN;Trusted_Connection=yes;"},
        {"KorvathDSN", "sa", nullptr,
         "Provider=MSDASQL;Persist Security Info=False;Data Source=KorvathDSN;User ID=sa;"},
        {"KorvathDSN", "sa", "",
         "Provider=MSDASQL;Persist Security Info=False;Data Source=KorvathDSN;User ID=sa;"},
        {"KorvathDSN", "sa", "pa$$w0rd!",
         "Provider=MSDASQL;Persist Security Info=False;Data Source=KorvathDSN;User ID=sa;Password=pa$$w0rd!;"},
        {"KorvathDSN;korvath_live", "sa", "pw",
         "Provider=MSDASQL;Persist Security Info=False;Data Source=KorvathDSN;Database=korvath_live;User ID=sa;"
         "Password=pw;"},
        {"KorvathDSN;", nullptr, nullptr,
         "Provider=MSDASQL;Persist Security Info=False;Data Source=KorvathDSN;Trusted_Connection=yes;"},
        // Blanks around the DSN stay; around the database name they go.
        {" Korvath DSN ;  live db  ", nullptr, nullptr,
         "Provider=MSDASQL;Persist Security Info=False;Data Source= Korvath DSN ;Database=live db;"
         "Trusted_Connection=yes;"},
        // Values that would change how the string reads are quoted, so that a
        // password cannot add keywords.
        {"KorvathDSN", "sa", "x;Database=master",
         "Provider=MSDASQL;Persist Security Info=False;Data Source=KorvathDSN;User ID=sa;"
         "Password=\"x;Database=master\";"},
        {"KorvathDSN", "o\"neil", " pw ",
         "Provider=MSDASQL;Persist Security Info=False;Data Source=KorvathDSN;User ID=\"o\"\"neil\";"
         "Password=\" pw \";"},
        {"KorvathDSN;live;Trusted_Connection=no", nullptr, nullptr,
         "Provider=MSDASQL;Persist Security Info=False;Data Source=KorvathDSN;"
         "Database=\"live;Trusted_Connection=no\";Trusted_Connection=yes;"},
        {"Korvath\"DSN", nullptr, nullptr,
         "Provider=MSDASQL;Persist Security Info=False;Data Source=\"Korvath\"\"DSN\";Trusted_Connection=yes;"},
        // "=", "{" and "}" are safe in an ADO value; the ODBC layer braces them.
        {"KorvathDSN", "sa", "a=b{c}",
         "Provider=MSDASQL;Persist Security Info=False;Data Source=KorvathDSN;User ID=sa;Password=a=b{c};"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        TestAccess access(1);
        access.ClearLog();
        EXPECT_STREQ(c.expected, access.BuildConnectionString(c.source, c.user, c.password).CStr());
        // The one log line names the type, never the string.
        EXPECT_EQ(std::vector<std::string>{"8|Build Connection String for: MSSQL|"}, access.log);
    }
}

// What reaches the driver: a password cannot add or replace a keyword.
TEST(ConnectionStringTest, APasswordStaysOneValueForTheDriver) {
    TestAccess access(1);
    const XString text = access.BuildConnectionString("KorvathDSN;live", "sa", "x;DSN=Other;PWD={y}");
    std::string odbc;
    ASSERT_TRUE(ado::ConnectionString::ToOdbc(ToAdoText(text), odbc));
    EXPECT_EQ("DSN=KorvathDSN;DATABASE=live;UID=sa;PWD={x;DSN=Other;PWD={y}}};", odbc);
}

TEST(ConnectionStringTest, UnknownTypesAreRefused) {
    TestAccess access(1);
    access.databaseType = 0;
    try {
        access.BuildConnectionString("KorvathDSN", nullptr, nullptr);
        FAIL();
    } catch (const XException& e) {
        EXPECT_STREQ("Can't build connection string for unknown database type.", e.what());
        EXPECT_EQ(0u, e.Code());
    }
    EXPECT_TRUE(access.Logged("8|Can't build connection string for unknown database type.|"));
    access.databaseType = 22;
    try {
        access.BuildConnectionString("KorvathDSN", nullptr, nullptr);
        FAIL();
    } catch (const XException& e) {
        EXPECT_STREQ("Database type not yet defined for BuildConnectionString, please define.", e.what());
    }
}

TEST(ConnectionStringTest, DatabaseTypeNames) {
    TestAccess access(1);
    const std::pair<int, const char*> names[] = {{0, ""},       {1, "dBase IV (ODBC)"}, {5, "MSSQL"},
                                                 {7, "SQLite"}, {13, "Oracle Microsoft OLE (MSDAORA)"},
                                                 {21, "CA-Datacom"}, {22, ""}, {-1, ""}};
    for (const auto& name : names) {
        access.databaseType = name.first;
        EXPECT_STREQ(name.second, access.DatabaseTypeName()) << name.first;
    }
}
