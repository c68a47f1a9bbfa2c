#!/usr/bin/env bash
# Builds an SQLite stand-in for the SIS database and an ODBC data source for it.
#
#   samples/make-sis.sh [--size=small|medium|large] [--date=YYYY-MM-DD] [--add=FILE]... OUT_DIR [DSN]
#   samples/make-sis.sh SQL_FILE OUT_DIR [DSN]
#
# The first form makes the sample district of samples/sis/ (see samples/README.md):
# the schema, the generated district of the given size (default small) around the
# reference date (default today), the named cases, then every --add file in the
# order given. The second form, chosen when the first argument is a file or ends in
# ".sql", makes the database from that one file instead (any SQL that sqlite3
# accepts; the tests' small fixtures use it).
#
# Either way the script creates OUT_DIR/sis.db (replacing an older one), adds the
# two catalog views that the bridge's table and column checks read (sysobjects,
# syscolumns), and writes OUT_DIR/odbcinst.ini and OUT_DIR/odbc.ini with a data
# source named DSN (default "SampleSIS") for the SQLite ODBC driver. Use them with
#
#   export ODBCSYSINI=OUT_DIR ODBCINI=OUT_DIR/odbc.ini
set -euo pipefail

usage() {
  echo "usage: $0 [--size=small|medium|large] [--date=YYYY-MM-DD] [--add=FILE]... OUT_DIR [DSN]" >&2
  echo "       $0 SQL_FILE OUT_DIR [DSN]" >&2
  exit 2
}

here=$(cd "$(dirname "$0")" && pwd)
size=
date=
adds=()
positional=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --size=*) size=${1#--size=} ;;
    --date=*) date=${1#--date=} ;;
    --add=*) adds+=("${1#--add=}") ;;
    --help|-h) usage ;;
    --*) echo "$0: unknown option $1" >&2; usage ;;
    *) positional+=("$1") ;;
  esac
  shift
done

sql=
if [[ ${#positional[@]} -ge 2 && ( -f ${positional[0]} || ${positional[0]} == *.sql ) ]]; then
  [[ -z $size && -z $date && ${#adds[@]} -eq 0 ]] || { echo "$0: --size, --date and --add make the sample district, not a database from a file" >&2; exit 2; }
  sql=${positional[0]}
  positional=("${positional[@]:1}")
  [[ -r $sql ]] || { echo "$0: cannot read $sql" >&2; exit 1; }
fi
[[ ${#positional[@]} -ge 1 && ${#positional[@]} -le 2 ]] || usage
out=${positional[0]}
dsn=${positional[1]:-SampleSIS}
[[ $dsn =~ ^[A-Za-z0-9_.-]+$ ]] || { echo "$0: a DSN is letters, digits, '_', '.' and '-'" >&2; exit 1; }

if [[ -z $sql ]]; then
  size=${size:-small}
  [[ $size =~ ^(small|medium|large)$ ]] || { echo "$0: the size is small, medium or large" >&2; exit 1; }
  date=${date:-$(date +%F)}
  # A real calendar date: sqlite3 gives it back unchanged only then.
  [[ $date =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ && $(sqlite3 :memory: "SELECT date('$date', '+0 days');") == "$date" ]] ||
    { echo "$0: the date is a calendar date written YYYY-MM-DD" >&2; exit 1; }
  for f in "${adds[@]}"; do
    [[ -r $f ]] || { echo "$0: cannot read $f" >&2; exit 1; }
  done
fi

driver=
for candidate in /usr/lib/*/odbc/libsqlite3odbc.so /usr/lib/odbc/libsqlite3odbc.so /usr/local/lib/libsqlite3odbc.so; do
  if [[ -f $candidate ]]; then driver=$candidate; break; fi
done
[[ -n $driver ]] || { echo "$0: the SQLite ODBC driver (libsqlite3odbc.so, Debian libsqliteodbc) is not installed" >&2; exit 1; }

mkdir -p "$out"
out=$(cd "$out" && pwd)
db=$out/sis.db
rm -f "$db"

# The sample district: parameters in a temporary table that every file may read
# (the generator adds the derived dates to it), then the files in their order,
# all in one transaction. A file that fails stops the build (-bail).
sample_sql() {
  local f
  echo "PRAGMA journal_mode = OFF;"
  echo "PRAGMA synchronous = OFF;"
  echo "BEGIN;"
  echo "CREATE TEMP TABLE params (ref TEXT NOT NULL, size TEXT NOT NULL);"
  echo "INSERT INTO params VALUES ('$date', '$size');"
  for f in schema.sql photos.sql base.sql cases.sql cases-structure.sql cases-students.sql cases-staff.sql; do
    echo "-- $f"
    cat "$here/sis/$f"
    echo ";"
  done
  for f in "${adds[@]}"; do
    echo "-- $f"
    cat "$f"
    echo ";"
  done
  cat "$here/sis/indexes.sql"
  echo ";"
  echo "COMMIT;"
}

# The views answer the catalog queries written for SQL Server: sysobjects lists the
# user tables ('U') and views ('V'), syscolumns their columns, joined on id.
# SQLite's own tables and the two views themselves are left out, as SQL Server
# leaves its system catalog out of a user's tables.
{
  if [[ -n $sql ]]; then cat "$sql"; else sample_sql; fi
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
} | sqlite3 -bail "$db" >/dev/null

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
