#!/usr/bin/env bash
# The end-to-end benchmark: for each sample size, on the sample SIS made for a
# fixed reference date (the bridge's clock fixed to it with faketime):
#   full    a full run (every data set, the main GRX file and the attendance update)
#   bare    the anchor: the SIS statements that full run ran (its level-9 log lines,
#           decoded) through the same data source by bench_odbc_loop, a bare C++
#           loop of SQLExecDirect, SQLFetch and SQLGetData of every column into a
#           buffer of its own sized to the column: what reading the same rows
#           costs without the bridge
#   isql    the same statements through unixODBC's isql, dumped to /dev/null
#   update  an update-only run (--att) right after the full run, nothing changed
# and prints wall time and peak resident memory of each, with the ratios
# full/bare, full/isql and update/full, as a Markdown table. The large size
# reads a whole school year of every student-period: the headline case.
#
#   bench/end-to-end.sh [--sizes="small medium large"] [--date=YYYY-MM-DD] [--work=DIR]
#                       [--against=PATH [--rounds=N]]
#
# --against=PATH times another korvath-bridge (an earlier build) beside this one:
# after the steps above, for each size, N rounds (default 3) of a full run and
# the update-only run after it by each binary, each into an output folder of its
# own made afresh, the binary that goes first alternating from round to round.
# Before every one of those runs the system's dirty pages are written out
# (sync, untimed), so that no run pays for the writeback of the run before it.
# It prints each round's walls and the ratios this/against
# (full and update), their medians, the load average at the start and end of
# each round, and the fsync and fdatasync calls of one full and one update-only
# run of each binary, counted by strace in a pass of its own, untimed.
#
# Builds build/korvath-bridge and build/bench/bench_odbc_loop (RelWithDebInfo)
# when they are missing. The work
# folder (default /tmp/korvath-e2e) keeps the samples, the outputs, the logs,
# the statements and the /usr/bin/time reports of the last run of each size.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

sizes="small medium large"
date=2027-05-28   # the day after the last school day: the whole year is read, and the
                  # update-only run re-reads its last two weeks (the overlap)
work=/tmp/korvath-e2e
against=
rounds=3
for arg in "$@"; do
  case $arg in
    --sizes=*) sizes=${arg#--sizes=} ;;
    --date=*) date=${arg#--date=} ;;
    --work=*) work=${arg#--work=} ;;
    --against=*) against=$(realpath "${arg#--against=}") ;;
    --rounds=*) rounds=${arg#--rounds=} ;;
    *) echo "usage: $0 [--sizes=\"small medium large\"] [--date=YYYY-MM-DD] [--work=DIR] [--against=PATH [--rounds=N]]" >&2; exit 2 ;;
  esac
done

bridge=$root/build/korvath-bridge
loop=$root/build/bench/bench_odbc_loop
[[ -x $bridge && -x $loop ]] || bash scripts/build.sh build -DKORVATH_BENCH=ON -- korvath-bridge bench_odbc_loop >/dev/null
for tool in /usr/bin/time isql faketime sqlite3 perl; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
if [[ -n $against ]]; then
  [[ -x $against ]] || { echo "$0: $against is not a program" >&2; exit 1; }
  command -v strace >/dev/null || { echo "$0: strace is missing" >&2; exit 1; }
fi
mkdir -p "$work"

# Runs a command under /usr/bin/time -v into report file $1; fails when it fails.
timed() {
  local report=$1; shift
  if ! /usr/bin/time -v -o "$report" "$@"; then
    echo "$0: failed: $*" >&2
    exit 1
  fi
}
# Wall seconds and peak resident KiB from a /usr/bin/time -v report.
wall() {
  awk -F': ' '/Elapsed \(wall clock\)/ {
    n = split($2, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i]; printf "%.2f", s }' "$1"
}
peak() { awk -F': ' '/Maximum resident set size/ { print $2 }' "$1"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# The SIS statements a run ran, one a line, from the level-9 lines of its log
# ("proprietary:" and the line in Base64): the statements of the queries and
# of the table and column checks, " WITH (NOLOCK) " taken out as the ADO layer
# takes it out for SQLite. The attendance cache's own statements are not SIS reads.
statements() {
  # Each line is padded Base64 of its own, so the lines decode as one stream;
  # a Base64 \x01 and newline after each keeps the records apart.
  grep -h '^proprietary:' "$@" | sed -e 's/^proprietary://' -e 's/\r$//' -e 's/$/AQo=/' | base64 -d |
    perl -ne '
      BEGIN { $/ = "\x01\n"; }
      chomp;
      s/\r//g;
      next unless /^[^:]*:\d\d:\d\d:\d\d: \S+\s*: (.*)$/s;
      my $message = $1;
      my $sql;
      if ($message =~ /^(?:Table|Field) Exists query:(SELECT\b.*)$/s) { $sql = $1; }
      elsif ($message =~ /^(SELECT\b.*)$/s) { $sql = $1; }
      next unless defined $sql;
      $sql =~ s/ WITH \(NOLOCK\) / /g;
      $sql =~ s/\s*\n\s*/ /g;
      print "$sql\n";
    '
}

run_bridge() {  # $1 time report, $2 out folder, $3 log folder, then extra options; its records in $3.records
  local report=$1 out=$2 logs=$3; shift 3
  # $bin: another binary; $wrap: a command to run it under (words split at blanks).
  timed "$report" faketime "$date 12:00:00" ${wrap:-} "${bin:-$bridge}" run --path="$out" --logpath="$logs" --dsn=SampleSIS \
    --user=sample --pwd=sample --district=1 --school=1 "$@" >"$logs.records" 2>&1 ||
    { echo "$0: the run failed; see $logs.records" >&2; exit 1; }
}

# The median of numbers, one an argument.
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
# The fsync and fdatasync calls of a run, from its strace -c report $1.
flushes() { awk '$NF == "fsync" || $NF == "fdatasync" { n += $4 } END { print n + 0 }' "$1"; }
load() { cut -d" " -f1-3 /proc/loadavg; }

# One binary's full run and the update-only run after it, into a fresh folder:
# $1 the binary, $2 its name in the files, $3 the round.
pair_runs() {
  local d=$dir/$2
  rm -rf "$d" "$d-logs-full" "$d-logs-update"
  sync
  bin=$1 run_bridge "$d-full-$3.time" "$d" "$d-logs-full" --all
  sync
  bin=$1 run_bridge "$d-update-$3.time" "$d" "$d-logs-update" --att
}
# The same pair under strace -c, untimed: its reports in $dir/$2-{full,update}.strace.
pair_flushes() {
  local d=$dir/$2-strace
  rm -rf "$d" "$d-logs-full" "$d-logs-update"
  sync
  bin=$1 wrap="strace -c -f -e trace=fsync,fdatasync,sync_file_range -o $dir/$2-full.strace" \
    run_bridge /dev/null "$d" "$d-logs-full" --all
  sync
  bin=$1 wrap="strace -c -f -e trace=fsync,fdatasync,sync_file_range -o $dir/$2-update.strace" \
    run_bridge /dev/null "$d" "$d-logs-update" --att
  rm -rf "$d"
}

rows=()
pairs=()
load_start=$(cut -d" " -f1-3 /proc/loadavg)
for size in $sizes; do
  dir=$work/$size
  rm -rf "$dir"
  mkdir -p "$dir"
  echo "== $size: making the sample SIS" >&2
  bash samples/make-sis.sh --size="$size" --date="$date" "$dir/sis" >/dev/null
  export ODBCSYSINI=$dir/sis ODBCINI=$dir/sis/odbc.ini
  # The file cache holds the database for every run alike.
  cat "$dir/sis/sis.db" >/dev/null

  echo "== $size: full run" >&2
  run_bridge "$dir/full.time" "$dir/out" "$dir/logs-full" --all
  statements "$dir"/logs-full/*.log >"$dir/statements.sql"

  echo "== $size: $(wc -l <"$dir/statements.sql") statements through the bare ODBC loop" >&2
  timed "$dir/bare.time" sh -c '"$1" SampleSIS sample sample <"$2" 2>"$3"' sh "$loop" "$dir/statements.sql" "$dir/bare.out"

  echo "== $size: the same statements through isql" >&2
  timed "$dir/anchor.time" sh -c 'isql -b -d"|" SampleSIS sample sample <"$1" >/dev/null' sh "$dir/statements.sql"

  echo "== $size: update-only run" >&2
  run_bridge "$dir/update.time" "$dir/out" "$dir/logs-update" --att

  attend=$(sqlite3 "$dir/sis/sis.db" "SELECT count(*) FROM attend")
  cached=$(sqlite3 "$dir/out/Attendance/Attendance.db" "SELECT count(*) FROM PERIOD_ATT" 2>/dev/null || echo 0)
  full=$(wall "$dir/full.time") bare=$(wall "$dir/bare.time") anchor=$(wall "$dir/anchor.time")
  update=$(wall "$dir/update.time")
  rows+=("| $size | $attend | $cached | $full s / $(mib "$(peak "$dir/full.time")") MiB | $bare s | $anchor s | $update s / $(mib "$(peak "$dir/update.time")") MiB | $(ratio "$full" "$bare") | $(ratio "$full" "$anchor") | $(ratio "$update" "$full") |")

  [[ -n $against ]] || continue
  rm -rf "$dir/out"   # the steps above are done with it; the large one takes room
  fulls=() updates=() fulls_a=() updates_a=() full_ratios=() update_ratios=()
  for ((r = 1; r <= rounds; ++r)); do
    round_load=$(load)
    if ((r % 2)); then order="this against"; else order="against this"; fi
    for who in $order; do
      echo "== $size: round $r, $who: full and update-only run" >&2
      if [[ $who == this ]]; then pair_runs "$bridge" this "$r"; else pair_runs "$against" against "$r"; fi
    done
    f=$(wall "$dir/this-full-$r.time") u=$(wall "$dir/this-update-$r.time")
    fa=$(wall "$dir/against-full-$r.time") ua=$(wall "$dir/against-update-$r.time")
    fulls+=("$f") updates+=("$u") fulls_a+=("$fa") updates_a+=("$ua")
    full_ratios+=("$(ratio "$f" "$fa")") update_ratios+=("$(ratio "$u" "$ua")")
    pairs+=("| $size | $r | ${order/ /, then } | $round_load / $(load) | $fa s | $f s | $ua s | $u s | ${full_ratios[-1]} | ${update_ratios[-1]} |")
  done
  rm -rf "$dir/this" "$dir/against"
  echo "== $size: flush calls under strace" >&2
  pair_flushes "$bridge" this
  pair_flushes "$against" against
  pairs+=("| $size | median | | | $(median "${fulls_a[@]}") s | $(median "${fulls[@]}") s | $(median "${updates_a[@]}") s | $(median "${updates[@]}") s | $(median "${full_ratios[@]}") | $(median "${update_ratios[@]}") |")
  pairs+=("| $size | flush calls | | | $(flushes "$dir/against-full.strace") | $(flushes "$dir/this-full.strace") | $(flushes "$dir/against-update.strace") | $(flushes "$dir/this-update.strace") | | |")
done

echo
echo "Reference date $date; $(nproc) cores; load average $load_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end."
echo
echo "| size | attend rows | cached rows | full run (wall / peak RSS) | bare ODBC loop | isql | update-only run (wall / peak RSS) | full/bare | full/isql | update/full |"
echo "|---|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
if [[ -n $against ]]; then
  echo
  echo "This build ($bridge) against $against; load average at the start / end of each round."
  echo
  echo "| size | round | order | load | full, against | full, this | update, against | update, this | full this/against | update this/against |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
  printf '%s\n' "${pairs[@]}"
fi
