#!/usr/bin/env bash
# The main job: installs what is missing, builds, makes the sample SIS (the small
# district around today) and runs a full extraction of school 1 of district 1 into
# samples/out/extract/, then prints what was written: each file with its line
# count, the photo folders with their file counts and the attendance cache's rows.
#
# Exit code: the bridge's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -- korvath-bridge

out=samples/out
rm -rf "$out"
mkdir -p "$out"
bash samples/make-sis.sh "$out/sis" >/dev/null
export ODBCSYSINI="$PWD/$out/sis" ODBCINI="$PWD/$out/sis/odbc.ini"

extract=$out/extract
logs=$out/logs
./build/korvath-bridge version
set +e
./build/korvath-bridge run --path="$PWD/$extract" --logpath="$PWD/$logs" \
    --dsn=SampleSIS --user=sample --pwd=sample --district=1 --school=1 >"$out/records.txt" 2>"$out/errors.txt"
status=$?
set -e

echo
echo "Written in $extract:"
if [[ -d $extract ]]; then
  (
    cd "$extract"
    find . -type f -printf '%P\n' | LC_ALL=C sort | while IFS= read -r file; do
      case $file in
        *.db) rows=$(sqlite3 "$file" "SELECT count(*) FROM PERIOD_ATT" 2>/dev/null || echo "?")
              printf '  %-45s %8s rows in PERIOD_ATT\n' "$file" "$rows" ;;
        "Extracted Photos/"*) ;;
        *) printf '  %-45s %8s lines\n' "$file" "$(wc -l <"$file")" ;;
      esac
    done
    for folder in "Extracted Photos/Students" "Extracted Photos/Staff"; do
      if [[ -d $folder ]]; then
        printf '  %-45s %8s photos\n' "$folder/" "$(find "$folder" -type f | wc -l)"
      fi
    done
  )
fi
echo "Records of the run: $out/records.txt; log: $logs/"

if [[ $status -eq 0 ]]; then
  echo "The run succeeded."
  exit 0
fi
echo "The run FAILED (exit code $status); see the log in $logs/." >&2
exit "$status"
