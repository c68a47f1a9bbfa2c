// The two settings an ODBCDataAccess is made with.
//
// AccessOptions: bit value 2 (kAccessCheckSchema) has the query model check every
// table and column against the SIS catalog as it is added; bit value 1 is read by
// nothing. The engine passes 3.
//
// DatabaseType: the kind of database, 1 ("dBase IV (ODBC)") to 21; it selects the
// connection string, the date literal and the catalog queries. 0 is unknown; the
// engine sets kDatabaseMSSQL, the only type this system reaches.
#pragma once

using AccessOptions = int;
using DatabaseType = int;

constexpr AccessOptions kAccessCheckSchema = 2;

constexpr DatabaseType kDatabaseUnknown = 0;
constexpr DatabaseType kDatabaseMSSQL = 5;
constexpr DatabaseType kDatabaseLastType = 21;
