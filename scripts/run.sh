#!/usr/bin/env bash
# The main job: installs what is missing, builds, makes the sample SIS and runs the
# bridge against it, writing into samples/out/.
#
# The extraction engine is not built yet, so the run shown is the run command's
# validate-mode demonstration (records, log and status files, no SIS access).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -- korvath-bridge

out=samples/out
rm -rf "$out"
mkdir -p "$out"
bash samples/make-sis.sh "$out/sis" >/dev/null
export ODBCSYSINI="$PWD/$out/sis" ODBCINI="$PWD/$out/sis/odbc.ini"

./build/korvath-bridge version
./build/korvath-bridge run --validate=0 --path="$PWD/$out/extract" --logpath="$PWD/$out/logs" \
    --dsn=SampleSIS --user=sample --pwd=sample --district=1 --school=1
echo "Output in $out/extract:"
ls -l "$out/extract"
