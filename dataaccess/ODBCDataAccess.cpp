/*
 * Creates the ADO connection at construction and keeps it until destruction, opening it read-only
 * with the stored timeouts and closing it on demand. StartExtraction starts the writer, reuses an
 * open connection only when its string matches, and may log the schema. FinishExtraction then
 * disconnects unless keepConnection was set, saves the school configuration, clears headers and
 * signals completion. ADO failures are rethrown as XException through MakeComException.
 */
#include "ODBCDataAccess.h"

#include "AdoText.h"

ODBCDataAccess::ODBCDataAccess(AccessOptions options, DatabaseType type)
    : accessOptions(options),
      databaseType(type),
      keepConnection(false),
      tables(5),
      fields(5),
      conditions(5),
      orders(2),
      conditionFields(5),
      nextColumnIndex(0),
      selectDistinct(false),
      readForward(false),
      quoteFieldNames(false),
      quoteTableNames(false),
      changeDateField(nullptr) {
    // Both failures give one message but different codes: the COM error's own code, or the
    // out-of-memory code when allocation fails.
    try {
        connection = ado::Connection::Create();
    } catch (const ado::ComError& e) {
        throw XException("Failed to initialize connection.", static_cast<uint32_t>(e.Error()));
    } catch (const std::bad_alloc&) {
        throw XException("Failed to initialize connection.", static_cast<uint32_t>(ado::E_OUTOFMEMORY));
    }
}

ODBCDataAccess::~ODBCDataAccess() {
    // The recordset goes before the connection; an open one closes as it goes.
    recordset.reset();
    connection.reset();
    // The model's objects are owned by their lists.
    ClearQuery();
}

void ODBCDataAccess::SetDataSource(const XString& source) {
    // An open connection belongs to the old source, so it is closed before the source changes.
    if (IsConnected()) Disconnect();
    dataSource = source;
}

bool ODBCDataAccess::IsConnected() { return connection->GetState() == ado::adStateOpen; }

void ODBCDataAccess::Connect(const XString& text) {
    // The connection is closed first so that the mode and timeouts below are set on a closed
    // connection before it reopens.
    if (IsConnected()) Disconnect();
    connectionString = text;
    try {
        connection->PutMode(ado::adModeRead);
        PutLog(8, "Open in Read Only Access Mode.");
        connection->PutConnectionTimeout(connectionTimeout);
        connection->PutCommandTimeout(commandTimeout);
        // User and password are passed empty because BuildConnectionString puts them into the
        // connection string itself.
        connection->Open(ToAdoText(connectionString), u"", u"", 0);
    } catch (const ado::ComError& e) {
        throw MakeComException(e);
    }
    PutLog(8, "Connected to data source.");
}

void ODBCDataAccess::Disconnect() {
    try {
        // The state check makes Disconnect do nothing on a closed connection instead of calling
        // Close.
        if (connection->GetState() == ado::adStateOpen) connection->Close();
    } catch (const ado::ComError& e) {
        throw MakeComException(e);
    }
}

void ODBCDataAccess::Reconnect() { Connect(connectionString); }

void ODBCDataAccess::StartExtraction(const XString& text, bool keep) {
    StartGRXWriter();
    keepConnection = keep;
    // A run that checked its school before the writer started is connected already.
    if (!IsConnected() || connectionString != text) Connect(text);
    // Only the exact text "true" turns the schema log on.
    if (RunParam("logSchema") == "true") {
        try {
            LogSchema();
        } catch (const std::exception& e) {
            // The schema log is a diagnostic: the run goes on without it.
            PutLog(4, XString("Logging the schema failed: ") + e.what());
        } catch (...) {
            PutLog(4, "Logging the schema failed.");
        }
    }
}

void ODBCDataAccess::FinishExtraction() {
    PutLog(7, "Finished Extraction");
    PutLog(8, "Finishing Import");
    if (!keepConnection) {
        PutLog(8, "Disconnecting");
        try {
            Disconnect();
        } catch (const XException& e) {
            // The extraction itself is complete: its configuration is still recorded.
            PutLog(4, XString("Disconnecting failed: ") + e.what());
        }
    }
    PutLog(8, "Saving Bridge Config");
    WriteSchoolConfig();
    PutLog(8, "Clearing Run Data");
    ClearHeaders();
    PutLog(5, "Export complete.");
    EndProgress();
    PutLog(8, "End Extract Log");
    PutLog(8, "Extract Log Ended");
    emit writeProgress(QStringLiteral("bridge_complete"), -1);
}
