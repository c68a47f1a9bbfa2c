// The bare ODBC loop: the anchor of bench/end-to-end.sh. It runs SQL statements,
// one a line on standard input, through an ODBC data source, reading every row
// with SQLFetch and every column of it as text, whole (a value longer than its
// buffer is read on), and nothing else: what reading the rows a run reads costs
// without the bridge.
//
//   bench_odbc_loop DSN USER PASSWORD [--read=bound|described|BYTES] < statements.sql
//
// How the values are read (the default is the fastest found, README.md):
//   bound      a buffer of each column's own, sized to the column as
//              SQLDescribeCol gives it (256 bytes for a column without a size),
//              bound with SQLBindCol and filled by SQLFetch; a value longer than
//              its buffer is read again whole with SQLGetData
//   described  the same buffers, each value read into its own with SQLGetData
//   BYTES      SQLGetData into one buffer of that many bytes for every column
// The buffer's size matters: the SQLite ODBC driver pads the whole buffer it is
// given for text (strncpy), so a large buffer costs on every value.
//
// Prints the statements, rows and columns read to standard error; exits with 1
// when the connection or a statement fails.
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

void Report(SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    SQLCHAR state[6] = {0};
    SQLCHAR text[1024] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length))) text[0] = 0;
    std::fprintf(stderr, "bench_odbc_loop: %s: [%s] %s\n", what, state, text);
}

// The buffer for a column's text: its size as the driver describes it (the
// display size when larger: a number's sign), with the terminator.
SQLLEN DescribedBuffer(SQLHSTMT stmt, SQLUSMALLINT column) {
    SQLCHAR name[256];
    SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    SQLLEN display = 0;
    SQLDescribeCol(stmt, column, name, sizeof name, &nameLength, &sqlType, &size, &digits, &nullable);
    SQLColAttribute(stmt, column, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display);
    if (display > 0 && static_cast<SQLULEN>(display) > size) size = static_cast<SQLULEN>(display);
    // Without a size (TEXT, "max") a value is most often short: read on when not.
    if (size == 0 || size > 8000) size = 255;
    return static_cast<SQLLEN>(size) + 1;
}

struct Counts {
    unsigned long long statements = 0, rows = 0, cells = 0, bytes = 0;
};

// Reads column `column` of the current row whole into `buffer`, piece by piece.
void ReadValue(SQLHSTMT stmt, SQLUSMALLINT column, char* buffer, SQLLEN size, Counts& counts) {
    SQLLEN length = 0;
    SQLRETURN got;
    // SQL_SUCCESS_WITH_INFO: the value goes on past the buffer.
    while ((got = SQLGetData(stmt, column, SQL_C_CHAR, buffer, size, &length)) == SQL_SUCCESS_WITH_INFO)
        counts.bytes += static_cast<unsigned long long>(size - 1);
    if (got == SQL_SUCCESS && length > 0) counts.bytes += static_cast<unsigned long long>(length);
}

}  // namespace

int main(int argc, char** argv) {
    std::string read = "bound";
    if (argc == 5) read = std::strncmp(argv[4], "--read=", 7) == 0 ? argv[4] + 7 : "";
    const long shared = std::atol(read.c_str());
    if ((argc != 4 && argc != 5) || (read != "described" && read != "bound" && shared < 2)) {
        std::fprintf(stderr, "usage: %s DSN USER PASSWORD [--read=bound|described|BYTES] < statements.sql\n", argv[0]);
        return 2;
    }
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    auto text = [](const char* s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s)); };
    if (!SQL_SUCCEEDED(SQLConnect(dbc, text(argv[1]), SQL_NTS, text(argv[2]), SQL_NTS, text(argv[3]), SQL_NTS))) {
        Report(SQL_HANDLE_DBC, dbc, "connect");
        return 1;
    }
    const bool bound = read == "bound";
    std::vector<char> one(shared > 0 ? static_cast<size_t>(shared) : 0);
    std::vector<std::vector<char>> buffers;
    std::vector<SQLLEN> lengths;
    std::vector<char> whole;
    Counts counts;
    std::string sql;
    while (std::getline(std::cin, sql)) {
        if (sql.empty()) continue;
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        if (!SQL_SUCCEEDED(SQLExecDirect(stmt, text(sql.c_str()), SQL_NTS))) {
            Report(SQL_HANDLE_STMT, stmt, sql.c_str());
            return 1;
        }
        ++counts.statements;
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        buffers.resize(static_cast<size_t>(columns));
        lengths.assign(static_cast<size_t>(columns), 0);
        if (shared == 0) {
            for (SQLUSMALLINT c = 1; c <= columns; ++c) {
                std::vector<char>& buffer = buffers[c - 1];
                buffer.resize(static_cast<size_t>(DescribedBuffer(stmt, c)));
                if (bound)
                    SQLBindCol(stmt, c, SQL_C_CHAR, buffer.data(), static_cast<SQLLEN>(buffer.size()), &lengths[c - 1]);
            }
        }
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            ++counts.rows;
            for (SQLUSMALLINT c = 1; c <= columns; ++c) {
                ++counts.cells;
                if (shared > 0) {
                    ReadValue(stmt, c, one.data(), static_cast<SQLLEN>(one.size()), counts);
                } else if (!bound) {
                    ReadValue(stmt, c, buffers[c - 1].data(), static_cast<SQLLEN>(buffers[c - 1].size()), counts);
                } else if (const SQLLEN length = lengths[c - 1]; length == SQL_NO_TOTAL ||
                                                                 length >= static_cast<SQLLEN>(buffers[c - 1].size())) {
                    // Cut short by its bound buffer: read again, whole, into one large enough.
                    whole.resize(length == SQL_NO_TOTAL ? 64 * 1024 : static_cast<size_t>(length) + 1);
                    ReadValue(stmt, c, whole.data(), static_cast<SQLLEN>(whole.size()), counts);
                } else if (length > 0) {
                    counts.bytes += static_cast<unsigned long long>(length);
                }
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    std::fprintf(stderr, "bench_odbc_loop: %llu statements, %llu rows, %llu values, %llu bytes\n", counts.statements,
                 counts.rows, counts.cells, counts.bytes);
    return 0;
}
