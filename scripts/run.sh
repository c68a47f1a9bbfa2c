#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the bridge.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DKORVATH_TESTS=OFF -DKORVATH_BENCH=OFF
./build/korvath-bridge version
