#!/usr/bin/env bash
# Installs the Debian packages the bridge needs to build, test and run.
# Idempotent: runs apt-get only when a package is missing.
#
#   scripts/install-deps.sh               everything: build, tests, benchmarks, fuzz targets
#   scripts/install-deps.sh --build-only  only what builds the program (for a server:
#                                         no PostgreSQL server, clang or Google Test)
set -euo pipefail

# What `scripts/build.sh build -DKORVATH_TESTS=OFF -DKORVATH_BENCH=OFF` needs,
# and nothing more: the compiler and CMake, and the headers of the libraries the
# program links (their run-time libraries come with them).
build_packages=(
  g++ cmake pkg-config make
  qtbase5-dev
  libsqlite3-dev
  unixodbc-dev
  libmagick++-6.q16-dev
)
# The tests, the sample SIS, the server tests, the benchmarks and the fuzz targets;
# strace and a loop-mounted ext4 (e2fsprogs, util-linux, mount) for the power-cut tests.
test_packages=(
  sqlite3
  unixodbc libsqliteodbc tdsodbc
  postgresql odbc-postgresql
  libgtest-dev libgmock-dev libbenchmark-dev
  faketime time
  strace e2fsprogs util-linux mount
  clang libfuzzer-14-dev
)

case ${1-} in
  "") packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  --build-only) packages=("${build_packages[@]}") ;;
  *) echo "usage: $0 [--build-only]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
if ! { "${sudo_cmd[@]}" apt-get update -qq && \
       "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "install-deps: apt-get failed" >&2
  exit 1
fi
rm -f "$log"
