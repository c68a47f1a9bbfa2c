#!/usr/bin/env bash
# Builds an SQLite stand-in for the SIS database and an ODBC data source for it.
#
#   samples/make-sis.sh SQL_FILE OUT_DIR [DSN]
#
# SQL_FILE holds the schema and the data (any SQL that sqlite3 accepts). The script
# creates OUT_DIR/sis.db from it (replacing an older one), adds the two catalog
# views that the bridge's table and column checks read (sysobjects, syscolumns),
# and writes OUT_DIR/odbcinst.ini and OUT_DIR/odbc.ini with a data source named
# DSN (default "SampleSIS") for the SQLite ODBC driver. Use them with
#
#   export ODBCSYSINI=OUT_DIR ODBCINI=OUT_DIR/odbc.ini
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 ]]; then
  echo "usage: $0 SQL_FILE OUT_DIR [DSN]" >&2
  exit 2
fi
sql=$1
out=$2
dsn=${3:-SampleSIS}
[[ -r $sql ]] || { echo "$0: cannot read $sql" >&2; exit 1; }
[[ $dsn =~ ^[A-Za-z0-9_.-]+$ ]] || { echo "$0: a DSN is letters, digits, '_', '.' and '-'" >&2; exit 1; }

driver=
for candidate in /usr/lib/*/odbc/libsqlite3odbc.so /usr/lib/odbc/libsqlite3odbc.so /usr/local/lib/libsqlite3odbc.so; do
  if [[ -f $candidate ]]; then driver=$candidate; break; fi
done
[[ -n $driver ]] || { echo "$0: the SQLite ODBC driver (libsqlite3odbc.so, Debian libsqliteodbc) is not installed" >&2; exit 1; }

mkdir -p "$out"
out=$(cd "$out" && pwd)
db=$out/sis.db
rm -f "$db"

# The views answer the catalog queries written for SQL Server: sysobjects lists the
# user tables ('U') and views ('V'), syscolumns their columns, joined on id.
# SQLite's own tables and the two views themselves are left out, as SQL Server
# leaves its system catalog out of a user's tables.
{
  cat "$sql"
  cat <<'SQL'
;
CREATE VIEW sysobjects AS
  SELECT m.rowid AS id, m.name AS name,
         CASE m.type WHEN 'table' THEN 'U' ELSE 'V' END AS xtype
  FROM sqlite_master AS m
  WHERE m.type IN ('table', 'view')
    AND m.name NOT LIKE 'sqlite\_%' ESCAPE '\'
    AND m.name NOT IN ('sysobjects', 'syscolumns');
CREATE VIEW syscolumns AS
  SELECT o.id AS id, c.name AS name
  FROM sysobjects AS o JOIN pragma_table_info(o.name) AS c;
SQL
} | sqlite3 -bail "$db"

# DontDLClose keeps the driver loaded once used, so that a sanitizer build can
# still name it in a leak report.
cat >"$out/odbcinst.ini" <<INI
[SQLite3]
Description=SQLite3 ODBC Driver
Driver=$driver
DontDLClose=1
INI

# NoCreat: a wrong path fails instead of creating an empty database.
cat >"$out/odbc.ini" <<INI
[$dsn]
Description=Sample SIS (SQLite)
Driver=SQLite3
Database=$db
NoCreat=1
Timeout=100000
INI

echo "$db"
