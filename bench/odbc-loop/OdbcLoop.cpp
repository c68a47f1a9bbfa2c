// The bare ODBC loop: the anchor of bench/end-to-end.sh. It runs SQL statements,
// one a line on standard input, through an ODBC data source, reading every row
// with SQLFetch and every column of it as text, whole (a value longer than its
// buffer is read on), and nothing else: what reading the rows a run reads costs
// without the bridge.
//
//   bench_odbc_loop DSN USER PASSWORD [--read=bound|described|BYTES] [--no-gd-bound] < statements.sql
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
// SQLGetData may read a bound column only where the driver says so (SQL_GD_BOUND
// in SQL_GETDATA_EXTENSIONS); elsewhere it fails or reads nothing, and the long
// values would be counted short. Where the driver does not say so, "bound" reads
// as "described" and says it on standard error. --no-gd-bound acts as if the
// driver did not say so (the tests' way to walk the fallback on a driver that does).
//
// Prints the statements, rows and columns read to standard error; exits with 1
// when any ODBC call fails (the connection, a statement, a fetch, a read), with
// 2 on a wrong command line.
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Reports the first diagnostic record of handle after a failed call `what`,
// and ends the program: a loop that went on would count rows it did not read.
[[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    SQLCHAR state[6] = {0};
    SQLCHAR text[1024] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (handle == SQL_NULL_HANDLE ||
        !SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length)))
        state[0] = text[0] = 0;
    std::fprintf(stderr, "bench_odbc_loop: %s: [%s] %s\n", what, state, text);
    std::exit(1);
}

// rc of a call `what` on handle: SQL_SUCCESS_WITH_INFO passes, anything else
// that is not a success ends the program.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    if (!SQL_SUCCEEDED(rc)) Fail(type, handle, what);
}

// The buffer for a column's text: its size as the driver describes it (the
// display size when larger: a number's sign), with the terminator.
SQLLEN DescribedBuffer(SQLHSTMT stmt, SQLUSMALLINT column) {
    SQLCHAR name[256];
    SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    SQLLEN display = 0;
    Check(SQLDescribeCol(stmt, column, name, sizeof name, &nameLength, &sqlType, &size, &digits, &nullable),
          SQL_HANDLE_STMT, stmt, "SQLDescribeCol");
    Check(SQLColAttribute(stmt, column, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display), SQL_HANDLE_STMT,
          stmt, "SQLColAttribute");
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
    bool pieces = false;
    // SQL_SUCCESS_WITH_INFO: the value goes on past the buffer.
    while ((got = SQLGetData(stmt, column, SQL_C_CHAR, buffer, size, &length)) == SQL_SUCCESS_WITH_INFO) {
        counts.bytes += static_cast<unsigned long long>(size - 1);
        pieces = true;
    }
    // SQL_NO_DATA after a piece: that piece was the last. Before any, the value
    // was not read at all, and would be counted short.
    if (got == SQL_NO_DATA && pieces) return;
    Check(got == SQL_NO_DATA ? SQL_ERROR : got, SQL_HANDLE_STMT, stmt, "SQLGetData");
    if (length > 0) counts.bytes += static_cast<unsigned long long>(length);
}

}  // namespace

int main(int argc, char** argv) {
    std::string read = "bound";
    bool noGdBound = false;
    bool usage = argc < 4;
    for (int i = 4; i < argc; ++i) {
        if (std::strncmp(argv[i], "--read=", 7) == 0)
            read = argv[i] + 7;
        else if (std::strcmp(argv[i], "--no-gd-bound") == 0)
            noGdBound = true;
        else
            usage = true;
    }
    const long shared = std::atol(read.c_str());
    if (usage || (read != "described" && read != "bound" && shared < 2)) {
        std::fprintf(stderr,
                     "usage: %s DSN USER PASSWORD [--read=bound|described|BYTES] [--no-gd-bound] < statements.sql\n",
                     argv[0]);
        return 2;
    }
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), SQL_HANDLE_ENV, SQL_NULL_HANDLE, "SQLAllocHandle");
    Check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), SQL_HANDLE_ENV,
          env, "SQLSetEnvAttr");
    Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, "SQLAllocHandle");
    auto text = [](const char* s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s)); };
    Check(SQLConnect(dbc, text(argv[1]), SQL_NTS, text(argv[2]), SQL_NTS, text(argv[3]), SQL_NTS), SQL_HANDLE_DBC,
          dbc, "connect");
    SQLUINTEGER extensions = 0;
    Check(SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr), SQL_HANDLE_DBC, dbc,
          "SQLGetInfo(SQL_GETDATA_EXTENSIONS)");
    if (noGdBound) extensions &= ~static_cast<SQLUINTEGER>(SQL_GD_BOUND);
    if (read == "bound" && (extensions & SQL_GD_BOUND) == 0) {
        std::fprintf(stderr, "bench_odbc_loop: the driver does not read bound columns with SQLGetData "
                             "(no SQL_GD_BOUND): --read=described\n");
        read = "described";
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
        Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
        Check(SQLExecDirect(stmt, text(sql.c_str()), SQL_NTS), SQL_HANDLE_STMT, stmt, sql.c_str());
        ++counts.statements;
        SQLSMALLINT columns = 0;
        Check(SQLNumResultCols(stmt, &columns), SQL_HANDLE_STMT, stmt, "SQLNumResultCols");
        buffers.resize(static_cast<size_t>(columns));
        lengths.assign(static_cast<size_t>(columns), 0);
        if (shared == 0) {
            for (SQLUSMALLINT c = 1; c <= columns; ++c) {
                std::vector<char>& buffer = buffers[c - 1];
                buffer.resize(static_cast<size_t>(DescribedBuffer(stmt, c)));
                if (bound)
                    Check(SQLBindCol(stmt, c, SQL_C_CHAR, buffer.data(), static_cast<SQLLEN>(buffer.size()),
                                     &lengths[c - 1]),
                          SQL_HANDLE_STMT, stmt, "SQLBindCol");
            }
        }
        for (;;) {
            const SQLRETURN fetched = SQLFetch(stmt);
            if (fetched == SQL_NO_DATA) break;
            Check(fetched, SQL_HANDLE_STMT, stmt, "SQLFetch");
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
    Check(SQLDisconnect(dbc), SQL_HANDLE_DBC, dbc, "SQLDisconnect");
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    std::fprintf(stderr, "bench_odbc_loop: %llu statements, %llu rows, %llu values, %llu bytes\n", counts.statements,
                 counts.rows, counts.cells, counts.bytes);
    return 0;
}
