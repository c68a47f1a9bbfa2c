// A lock on one table of a PostgreSQL database, held by a psql session of its
// own (ACCESS EXCLUSIVE: every read of the table waits for it) until Release.
// A statement of the bridge that reads the table then waits, so that the test
// can act on the bridge's session at that exact point: WaitingBackend finds it.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>

namespace server {

class TableLock {
public:
    // folder: where psql's password file is (see PostgresServer).
    TableLock(const std::string& folder, const std::string& database, const std::string& table);
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    // True once the lock is granted (waits up to 30 seconds for it).
    bool Held() const { return held_; }

    // The process id of a client session of the database (not psql) that waits
    // for a lock, once there is one; empty when stop became true or 5 minutes
    // passed first.
    std::string WaitingBackend(const std::atomic<bool>& stop) const;

    // Ends the holding session's transaction and the session; a session the
    // server already ended is fine.
    void Release();

private:
    std::string folder_;
    std::string database_;
    std::string table_;
    FILE* session_ = nullptr;
    bool held_ = false;
};

}  // namespace server
