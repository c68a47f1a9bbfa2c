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
#
# With --postgres=DATABASE the same database (either form) is loaded into that
# PostgreSQL database instead, reached as libpq's own environment variables say
# (PGHOST, PGPORT, PGUSER, PGPASSWORD or PGPASSFILE; the database is created,
# UTF-8, when it does not exist). Its tables of an earlier load are replaced;
# nothing else in it is touched. Dates become timestamp, photos bytea; the two
# catalog views read pg_class and pg_attribute. The data source in OUT_DIR/odbc.ini
# is then one for psqlODBC's "PostgreSQL Unicode" driver (Debian odbc-postgresql),
# without user or password: give them to the bridge.
set -euo pipefail

usage() {
  echo "usage: $0 [--size=small|medium|large] [--date=YYYY-MM-DD] [--add=FILE]... OUT_DIR [DSN]" >&2
  echo "       $0 SQL_FILE OUT_DIR [DSN]" >&2
  echo "       either with --postgres=DATABASE" >&2
  exit 2
}

here=$(cd "$(dirname "$0")" && pwd)
size=
date=
adds=()
postgres=
positional=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --size=*) size=${1#--size=} ;;
    --date=*) date=${1#--date=} ;;
    --add=*) adds+=("${1#--add=}") ;;
    --postgres=*) postgres=${1#--postgres=} ;;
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

# Copies the database that the SQLite form made into a PostgreSQL database through
# psql: the tables with their types mapped, the rows as CSV (the form COPY reads
# fastest), the indexes, the views, all in one transaction.
load_postgres() {
  [[ $postgres =~ ^[a-z_][a-z0-9_]*$ ]] ||
    { echo "$0: the PostgreSQL database name is lower-case letters, digits and '_'" >&2; exit 1; }
  command -v psql >/dev/null || { echo "$0: psql (Debian postgresql-client) is not installed" >&2; exit 1; }
  local pgdriver= candidate
  for candidate in /usr/lib/*/odbc/psqlodbcw.so /usr/lib/odbc/psqlodbcw.so /usr/local/lib/psqlodbcw.so; do
    if [[ -f $candidate ]]; then pgdriver=$candidate; break; fi
  done
  [[ -n $pgdriver ]] ||
    { echo "$0: psqlODBC's Unicode driver (psqlodbcw.so, Debian odbc-postgresql) is not installed" >&2; exit 1; }

  local work
  work=$(mktemp -d)
  # shellcheck disable=SC2064
  trap "rm -rf '$work'" EXIT
  local lite=("$0")
  if [[ -n $sql ]]; then
    lite+=("$sql")
  else
    lite+=("--size=$size" "--date=$date")
    for f in "${adds[@]}"; do lite+=("--add=$f"); done
  fi
  "${lite[@]}" "$work" >/dev/null
  local db=$work/sis.db

  local psql=(psql -X -q -v ON_ERROR_STOP=1)
  local exists
  exists=$("${psql[@]}" -d postgres -tA -c "SELECT 1 FROM pg_database WHERE datname = '$postgres'")
  # Byte order for text (the C collation), as SQLite compares it.
  [[ $exists == 1 ]] ||
    "${psql[@]}" -d postgres -c "CREATE DATABASE $postgres ENCODING 'UTF8' LOCALE 'C' TEMPLATE template0"

  # Each column's PostgreSQL type from its declared type; text sizes kept, as
  # varchar (SQLite never pads a value).
  local columns
  columns=$(sqlite3 -separator '|' "$db" "
    SELECT lower(tname), lower(name),
      CASE
        WHEN t LIKE '%INT%' THEN
          CASE WHEN t LIKE '%BIG%' THEN 'bigint' WHEN t LIKE '%SMALL%' OR t LIKE '%TINY%' THEN 'smallint' ELSE 'integer' END
        WHEN t LIKE '%DATE%' OR t LIKE '%TIME%' THEN 'timestamp'
        WHEN t LIKE '%BLOB%' OR t LIKE '%IMAGE%' OR t LIKE '%BINARY%' THEN 'bytea'
        WHEN t LIKE '%CHAR%' AND t GLOB '*([0-9]*)*' THEN 'varchar' || substr(t, instr(t, '('))
        WHEN t LIKE '%REAL%' OR t LIKE '%FLOA%' OR t LIKE '%DOUB%' THEN 'double precision'
        WHEN t LIKE '%NUMERIC%' OR t LIKE '%DECIMAL%' THEN 'numeric'
        WHEN t = 'BIT' OR t LIKE '%BOOL%' THEN 'smallint'
        ELSE 'text'
      END,
      nn, pk
    FROM (SELECT m.name AS tname, p.cid, p.name, upper(trim(p.type)) AS t, p.\"notnull\" AS nn, p.pk
          FROM sqlite_master AS m JOIN pragma_table_info(m.name) AS p
          WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\_%' ESCAPE '\')
    ORDER BY tname, cid;")

  {
    echo "SET client_min_messages = warning;"
    echo "DROP VIEW IF EXISTS syscolumns, sysobjects;"
    # One sqlite3 for all the rows: it prints the statements around each table's.
    local table= name type notnull pk defs= keys= list= select=
    flush_table() {
      [[ -n $table ]] || return 0
      echo ".print 'DROP TABLE IF EXISTS \"$table\" CASCADE;'"
      echo ".print 'CREATE TABLE \"$table\" ($defs${keys:+, PRIMARY KEY ($keys)});'"
      echo ".print 'COPY \"$table\" ($list) FROM STDIN WITH (FORMAT csv);'"
      # NULL comes unquoted and empty, an empty text quoted: as COPY reads them.
      echo "SELECT $select FROM \"$table\";"
      echo ".print '\\.'"
    }
    {
      echo ".mode csv"
      echo ".separator , \"\\n\""
      while IFS='|' read -r t name type notnull pk; do
        if [[ $t != "$table" ]]; then
          flush_table
          table=$t defs= keys= list= select=
        fi
        defs+="${defs:+, }\"$name\" $type"
        if [[ $notnull == 1 ]]; then defs+=" NOT NULL"; fi
        if [[ $pk != 0 ]]; then keys+="${keys:+, }\"$name\""; fi
        list+="${list:+, }\"$name\""
        if [[ $type == bytea ]]; then
          select+="${select:+, }CASE WHEN \"$name\" IS NOT NULL THEN '\\x' || hex(\"$name\") END"
        else
          select+="${select:+, }\"$name\""
        fi
      done <<<"$columns"
      flush_table
    } | sqlite3 -bail "$db"
    # The indexes and views of the SQLite database as written (standard SQL); not
    # the two catalog views, made anew below.
    sqlite3 "$db" "SELECT sql || ';' FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY rowid;"
    sqlite3 "$db" "SELECT sql || ';' FROM sqlite_master WHERE type = 'view'
                   AND name NOT IN ('sysobjects', 'syscolumns') ORDER BY rowid;"
    # The catalog views for the queries written for SQL Server: the user's tables
    # ('U') and views ('V') of the schema public, and their columns.
    cat <<'SQL'
CREATE VIEW sysobjects AS
  SELECT c.oid::integer AS id, c.relname::varchar(128) AS name,
         (CASE c.relkind WHEN 'r' THEN 'U' ELSE 'V' END)::varchar(2) AS xtype
  FROM pg_class AS c JOIN pg_namespace AS n ON n.oid = c.relnamespace
  WHERE n.nspname = 'public' AND c.relkind IN ('r', 'v')
    AND c.relname NOT IN ('sysobjects', 'syscolumns');
CREATE VIEW syscolumns AS
  SELECT a.attrelid::integer AS id, a.attname::varchar(128) AS name
  FROM pg_attribute AS a JOIN sysobjects AS o ON o.id = a.attrelid::integer
  WHERE a.attnum > 0 AND NOT a.attisdropped;
SQL
    # Statistics for the tables loaded, by name: a plain ANALYZE also visits the
    # system catalogs, which only a superuser (or the database's owner) may
    # analyze, and warns once for each to any other role.
    cut -d'|' -f1 <<<"$columns" | sort -u | sed 's/.*/"&"/' | paste -sd, - | sed 's/^/ANALYZE /; s/$/;/'
  } | "${psql[@]}" --single-transaction -d "$postgres" >/dev/null

  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  cat >"$out/odbcinst.ini" <<INI
[PostgreSQL Unicode]
Description=PostgreSQL ODBC driver (Unicode version)
Driver=$pgdriver
DontDLClose=1
INI
  # The driver would follow the process locale; the bridge exchanges UTF-8.
  # UseDeclareFetch: the driver reads a result through a cursor, Fetch rows at a
  # time, instead of holding all of it (every photo of a school at once). A
  # cursor's plan is made for its first rows unless cursor_tuple_fraction is 1;
  # the attendance windows then took several times as long.
  cat >"$out/odbc.ini" <<INI
[$dsn]
Description=Sample SIS (PostgreSQL)
Driver=PostgreSQL Unicode
Servername=${PGHOST:-localhost}
Port=${PGPORT:-5432}
Database=$postgres
UseDeclareFetch=1
Fetch=100
ConnSettings=SET client_encoding TO 'UTF8'; SET cursor_tuple_fraction TO 1
INI
  echo "postgresql://${PGHOST:-localhost}:${PGPORT:-5432}/$postgres"
}

if [[ -n $postgres ]]; then
  load_postgres
  exit 0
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
# StepAPI: the driver steps through a result row by row instead of first
# copying all of it into a table of strings of its own.
cat >"$out/odbc.ini" <<INI
[$dsn]
Description=Sample SIS (SQLite)
Driver=SQLite3
Database=$db
NoCreat=1
StepAPI=1
Timeout=100000
INI

echo "$db"
