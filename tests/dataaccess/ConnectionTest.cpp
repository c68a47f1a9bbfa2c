// Connecting, reconnecting and disconnecting through the real driver manager and
// SQLite ODBC driver; the start and the finish of an extraction.
#include <gtest/gtest.h>

#include <filesystem>

#include "DataAccessFixture.h"
#include "XException.h"

using datest::TestAccess;

namespace {

// Searches for the text anywhere within each log line, so a secret buried inside a longer message
// is still found.
bool AnyLineHas(const TestAccess& access, const std::string& text) {
    for (const std::string& line : access.log)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Owns a unique folder under /tmp for one test or one loop pass, and deletes it with all its
// contents when it goes out of scope.
class TempFolder {
public:
    TempFolder() {
        // This must be a writable array because mkdtemp replaces the trailing XXXXXX in place.
        char pattern[] = "/tmp/da-run-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

TEST(ConnectionTest, ConnectDisconnectAndReconnect) {
    TestAccess access;
    EXPECT_FALSE(access.IsConnected());
    // Disconnecting while already closed does nothing and writes no log line.
    access.Disconnect();  // closed: nothing, and no log line
    EXPECT_TRUE(access.log.empty());

    access.Connect(datest::kConnectionString);
    EXPECT_TRUE(access.IsConnected());
    EXPECT_EQ((std::vector<std::string>{"8|Open in Read Only Access Mode.|", "8|Connected to data source.|"}),
              access.log);
    // A fresh TestAccess connects in read-only mode with a 15-second connection timeout and a
    // 30-second command timeout.
    EXPECT_EQ(15, access.connection->GetConnectionTimeout());
    EXPECT_EQ(30, access.connection->GetCommandTimeout());
    EXPECT_EQ(ado::adModeRead, access.connection->GetMode());

    // Connecting again closes the open connection first.
    access.connectionTimeout = 100;
    access.commandTimeout = 100;
    // The new values of 100 show that the timeouts are taken at each Connect, not only at the
    // first.
    access.Connect(datest::kConnectionString);
    EXPECT_TRUE(access.IsConnected());
    EXPECT_EQ(100, access.connection->GetConnectionTimeout());
    EXPECT_EQ(100, access.connection->GetCommandTimeout());

    access.Disconnect();
    EXPECT_FALSE(access.IsConnected());
    access.Reconnect();  // the last string again
    EXPECT_TRUE(access.IsConnected());

    // A new data source disconnects, even when it is the same.
    access.SetDataSource("TestDA");
    EXPECT_FALSE(access.IsConnected());
    EXPECT_STREQ("TestDA", access.GetDataSource()->CStr());
}

// A data source that cannot be reached: the text lists the driver's errors and
// the COM error, is logged at level 8, and carries nothing of the string.
TEST(ConnectionTest, ABadDataSourceGivesTheErrorsAndNeverTheString) {
    TestAccess access;
    // A real user and password go into the string so that the checks at the end can prove none of
    // it reaches the log.
    const XString text = access.BuildConnectionString("NoSuchSource", "clerk", "s3cretPW");
    access.ClearLog();
    try {
        access.Connect(text);
        FAIL() << "connected to a data source that does not exist";
    } catch (const XException& e) {
        EXPECT_EQ(0u, e.Code());
        const std::string message = e.what();
        const ado::Errors& errors = access.connection->GetErrors();
        ASSERT_GE(errors.GetCount(), 1);
        std::string expected;
        // Rebuilds the expected prefix from the connection's error list. Each error gives its
        // number in lowercase hex, a tab, its description converted to the ANSI code page, and
        // CRLF; a number of 255 would read "Error number: ff".
        for (int32_t i = 0; i < errors.GetCount(); ++i) {
            const ado::Error& error = errors.GetItem(ado::Variant::I4(i));
            char number[16];
            snprintf(number, sizeof number, "%x", static_cast<unsigned>(error.GetNumber()));
            XString description;
            description.WCharToWin(error.GetDescription().c_str(), -1, XString::kAnsiCodePage);
            expected += std::string("Error number: ") + number + "\t" + description.CStr() + "\r\n";
        }
        EXPECT_EQ(expected, message.substr(0, expected.size()));
        // The search starts at the end of the error list, so find returns expected.size() only
        // when "COM Error Code = " follows directly. Subtracting turns that into 0, while any
        // other position or npos gives a nonzero value.
        EXPECT_EQ(0u, message.find("COM Error Code = ", expected.size()) - expected.size());
        EXPECT_NE(std::string::npos, message.find("\r\nSource = "));
        EXPECT_TRUE(access.Logged("8|" + message + "|"));
    }
    EXPECT_FALSE(access.IsConnected());
    // Neither the password, the data source name nor any part of the built string may appear in
    // any log line.
    EXPECT_FALSE(AnyLineHas(access, "s3cretPW"));
    EXPECT_FALSE(AnyLineHas(access, "NoSuchSource"));
    EXPECT_FALSE(AnyLineHas(access, "Provider="));
}

TEST(ConnectionTest, CheckTableConnectsOnlyWhenItMust) {
    TestAccess access;
    // When keep is false, CheckTable opens a connection only for the lookup.
    EXPECT_TRUE(access.CheckTable(datest::kConnectionString, "studemo", false));
    EXPECT_FALSE(access.IsConnected());  // closed again
    // A missing table still reports false, and with keep true the connection it opened stays open.
    EXPECT_FALSE(access.CheckTable(datest::kConnectionString, "nosuch", true));
    EXPECT_TRUE(access.IsConnected());  // kept
    access.ClearLog();
    // The string names no usable source, so this passes only because the already open connection
    // is used.
    EXPECT_TRUE(access.CheckTable("Data Source=Unused;", "school", false));
    EXPECT_TRUE(access.IsConnected());  // was open: neither connects nor disconnects
    EXPECT_FALSE(access.Logged("8|Connected to data source.|"));
    access.Disconnect();
    // With the connection closed again, the bad source has to be opened, and the failure surfaces
    // as an XException.
    EXPECT_THROW(access.CheckTable("Provider=MSDASQL;Data Source=NoSuchSource;", "school", false), XException);
}

// The run's start connects after the writer's start and logs the schema only
// for "logSchema" exactly "true"; the finish writes its steps in order and
// ends with "bridge_complete".
TEST(ConnectionTest, StartAndFinishOfAnExtraction) {
    datest::FixedClock clock;
    // Only the exact lowercase "true" turns schema logging on; "True", "1" and a missing parameter
    // must not.
    const char* const values[] = {"true", "True", "1", nullptr};
    for (const char* value : values) {
        SCOPED_TRACE(value ? value : "(absent)");
        // A fresh folder and access for each value keep the config file and the logs of one pass
        // out of the next.
        TempFolder folder;
        TestAccess access;
        ASSERT_TRUE(access.SetGRXFolder(QString::fromStdString(folder.Path())));
        ParamMap params;
        if (value) params.insert("logSchema", value);
        access.SetParams(params);
        access.ClearLog();
        access.StartExtraction(datest::kConnectionString, false);
        EXPECT_TRUE(access.IsConnected());
        const bool logged = access.Logged("7|Logging Schema...|");
        EXPECT_EQ(value != nullptr && std::string(value) == "true", logged);
        if (logged) {
            // Schema lines read table::column, including for a table name with an apostrophe.
            EXPECT_TRUE(access.Logged("7|studemo::suniq|"));
            EXPECT_TRUE(access.Logged("7|stuview::lastname|"));
            EXPECT_TRUE(access.Logged("7|O'Hare::gate|"));
        }

        access.ClearLog();
        access.FinishExtraction();
        EXPECT_FALSE(access.IsConnected());
        // Only the first four log lines are fixed here; the lines between these and the final
        // three may vary.
        EXPECT_EQ((std::vector<std::string>{"7|Finished Extraction|", "8|Finishing Import|", "8|Disconnecting|",
                                            "8|Saving Bridge Config|"}),
                  std::vector<std::string>(access.log.begin(), access.log.begin() + 4));
        // After the finish, SchoolConfig.xml exists in the folder given to SetGRXFolder.
        EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/SchoolConfig.xml"));
        const std::vector<std::string> tail(access.log.end() - 3, access.log.end());
        EXPECT_EQ((std::vector<std::string>{"5|Export complete.|", "8|End Extract Log|", "8|Extract Log Ended|"}),
                  tail);
        ASSERT_GE(access.records.size(), 3u);
        EXPECT_EQ((std::vector<std::string>{"inc_progress\tExport complete.", "end_progress\t-1",
                                            "bridge_complete\t-1"}),
                  std::vector<std::string>(access.records.end() - 3, access.records.end()));
    }
}

TEST(ConnectionTest, AKeptConnectionStaysOpenAfterTheFinish) {
    TempFolder folder;
    TestAccess access;
    ASSERT_TRUE(access.SetGRXFolder(QString::fromStdString(folder.Path())));
    access.SetParams(ParamMap());
    // Passing true keeps the connection open through FinishExtraction.
    access.StartExtraction(datest::kConnectionString, true);
    access.ClearLog();
    access.FinishExtraction();
    EXPECT_TRUE(access.IsConnected());
    EXPECT_FALSE(access.Logged("8|Disconnecting|"));
    EXPECT_TRUE(access.Logged("8|Saving Bridge Config|"));
    // Even with the connection kept, the last record is still bridge_complete.
    EXPECT_EQ("bridge_complete\t-1", access.records.back());
}

// A failure of the schema log is logged at level 4 and the run goes on.
TEST(ConnectionTest, ASchemaLogThatFailsLeavesTheRunConnected) {
    const char* const view =
        "CREATE VIEW syscolumns AS SELECT o.id AS id, c.name AS name FROM sysobjects AS o JOIN "
        "pragma_table_info(o.name) AS c;";
    // Dropping the SIS database's syscolumns view makes the schema query fail; view holds its
    // definition so it can be put back at the end.
    ASSERT_TRUE(datest::SisShell("DROP VIEW syscolumns;"));
    TempFolder folder;
    TestAccess access;
    ASSERT_TRUE(access.SetGRXFolder(QString::fromStdString(folder.Path())));
    ParamMap params;
    params.insert("logSchema", "true");
    access.SetParams(params);
    EXPECT_NO_THROW(access.StartExtraction(datest::kConnectionString, false));
    EXPECT_TRUE(access.IsConnected());
    bool warned = false;
    for (const std::string& line : access.log)
        if (line.rfind("4|Logging the schema failed: While executing query: ", 0) == 0) warned = true;
    EXPECT_TRUE(warned);
    access.Disconnect();
    // Restores the view so that later tests against the same SIS database still see syscolumns.
    ASSERT_TRUE(datest::SisShell(view));
}
