#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once in a normal
# build (build/) and once built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/). Each pass runs with a throw-away PostgreSQL server of its own for
# the server tests (scripts/test-server.sh: started before, stopped and removed
# after, also on failure or interrupt). Then the test programs that run two
# threads are built with ThreadSanitizer (build-tsan/, those programs only) and
# run again: any report fails them. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

export LC_ALL=C
jobs=$(nproc)

echo "== normal build"
bash scripts/build.sh build -DKORVATH_TESTS=ON -DKORVATH_BENCH=ON
bash scripts/test-server.sh bash -c 'cd build && ctest --output-on-failure -j"$1"' ctest "$jobs"

echo "== install into a throw-away folder and run from there"
# What an operator does with `cmake --install`: the installed program alone, away
# from the build tree, must answer `version` and extract the sample school.
(
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  cmake --install build --prefix "$tmp/prefix" >/dev/null
  bridge=$tmp/prefix/bin/korvath-bridge
  "$bridge" version >/dev/null
  bash samples/make-sis.sh "$tmp/sis" >/dev/null
  ODBCSYSINI="$tmp/sis" ODBCINI="$tmp/sis/odbc.ini" "$bridge" run \
      --path="$tmp/out" --logpath="$tmp/logs" --dsn=SampleSIS --user=sample --pwd=sample \
      --district=1 --school=1 >"$tmp/records.txt" ||
    { grep -a $'^log\t\\(Critical\\|Error\\)' "$tmp/records.txt" >&2; echo "the installed program's run failed" >&2; exit 1; }
  grep -q $'\tSucceeded\t' "$tmp/out/Data ExtractorStatus.tmp"
  test -s "$tmp/out/Students.grt"
  test -s "$tmp/out/Korvath.GRX"
  echo "installed program: version and a full run of the sample passed"

  # The README's schedule script as an operator copies it, run against this
  # install: one school the sample holds and one it lacks. Each failed run
  # writes nothing on standard error, so the script must report it itself.
  sched=$tmp/srv/run-schools.sh
  mkdir -p "$tmp/srv/out" "$tmp/srv/logs"
  { echo '#!/bin/sh'
    awk '/^    # A round of runs/ {on = 1} on {print substr($0, 5)} on && /^    exit "\$failed"$/ {exit}' README.md
  } | sed -e "s#/srv/korvath#$tmp/srv#g; s#/opt/korvath#$tmp/prefix#g" \
          -e 's#--dsn=KorvathSIS --user=korvath --pwdencode=ENCODED#--dsn=SampleSIS --user=sample --pwd=sample#' \
          -e 's#^hillcrest 2$#ghost 99#' >"$sched"
  grep -q '^ghost 99$' "$sched" || { echo "the README's schedule script was not found" >&2; exit 1; }
  status=0
  ODBCSYSINI="$tmp/sis" ODBCINI="$tmp/sis/odbc.ini" sh "$sched" >"$tmp/sched-out.txt" 2>"$tmp/sched-err.txt" || status=$?
  grep -q $'\tSucceeded\t' "$tmp/srv/out/lakeside/Data ExtractorStatus.tmp" &&
    [[ $status -eq 1 && ! -s $tmp/sched-out.txt ]] &&
    grep -q "^korvath-bridge run: school ghost (key 99) failed, exit code 1; see $tmp/srv/logs/Korvath-99-" "$tmp/sched-err.txt" &&
    ! grep -q lakeside "$tmp/sched-err.txt" ||
    { cat "$tmp/sched-err.txt" >&2; echo "the README's schedule script did not report the failed school alone (exit code $status)" >&2; exit 1; }
  echo "the README's schedule script: a round run, the failed school reported"
)

echo "== sanitizer build"
bash scripts/build.sh build-asan -DKORVATH_SANITIZE=ON -DKORVATH_TESTS=ON -DKORVATH_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
bash scripts/test-server.sh bash -c 'cd build-asan && ctest --output-on-failure -j"$1"' ctest "$jobs"

echo "== thread sanitizer build (the test programs that run two threads)"
# The cache writer's thread: the writer's own tests, and the engine's, which
# store period attendance as a run does (and start the bridge, built here with
# ThreadSanitizer too); the foundation's exceptions thrown on two threads at once.
tsan_programs=(test_foundation test_writer test_engine)
bash scripts/build.sh build-tsan -DKORVATH_TSAN=ON -DKORVATH_TESTS=ON -DKORVATH_BENCH=OFF -- "${tsan_programs[@]}"
labels="^($(IFS='|'; echo "${tsan_programs[*]}"))\$"
# halt_on_error: the first report ends the program with exit code 66.
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest -L "$labels" --no-tests=error --output-on-failure -j"$jobs")

echo "== fuzz targets (clang, bounded time each)"
bash scripts/fuzz.sh
