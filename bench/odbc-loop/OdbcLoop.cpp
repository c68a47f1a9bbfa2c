// The bare ODBC loop: the anchor of bench/end-to-end.sh. It runs SQL statements,
// one a line on standard input, through an ODBC data source, reading every row
// with SQLFetch and every column with SQLGetData into one buffer (as text,
// continued while the driver says the value goes on), and nothing else: what
// reading the rows a run reads costs without the bridge.
//
//   bench_odbc_loop DSN USER PASSWORD < statements.sql
//
// Prints the statements, rows and columns read to standard error; exits with 1
// when the connection or a statement fails.
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DSN USER PASSWORD < statements.sql\n", argv[0]);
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
    std::vector<char> buffer(64 * 1024);
    unsigned long long statements = 0, rows = 0, cells = 0, bytes = 0;
    std::string sql;
    while (std::getline(std::cin, sql)) {
        if (sql.empty()) continue;
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        if (!SQL_SUCCEEDED(SQLExecDirect(stmt, text(sql.c_str()), SQL_NTS))) {
            Report(SQL_HANDLE_STMT, stmt, sql.c_str());
            return 1;
        }
        ++statements;
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        for (SQLRETURN rc; SQL_SUCCEEDED(rc = SQLFetch(stmt));) {
            ++rows;
            for (SQLUSMALLINT c = 1; c <= columns; ++c) {
                ++cells;
                SQLLEN length = 0;
                SQLRETURN got;
                // SQL_SUCCESS_WITH_INFO: the value goes on past the buffer.
                while ((got = SQLGetData(stmt, c, SQL_C_CHAR, buffer.data(), static_cast<SQLLEN>(buffer.size()),
                                         &length)) == SQL_SUCCESS_WITH_INFO)
                    bytes += buffer.size() - 1;
                if (got == SQL_SUCCESS && length > 0) bytes += static_cast<unsigned long long>(length);
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    std::fprintf(stderr, "bench_odbc_loop: %llu statements, %llu rows, %llu values, %llu bytes\n", statements, rows,
                 cells, bytes);
    return 0;
}
