#!/bin/sh
# Writes the lifetime archive once into a fresh temporary directory, runs
# every benchmark on it and prints the one table; the directory goes at
# the end. Usage: bench/run_bench.sh BUILD_DIR [RUNS]
#
# The directory is on /dev/shm (memory) when there is one, so that no row
# measures the disk: the peers read from the page cache anyway, and only
# the rewrite of the re-ordering would wait for its flush to the disk.
# BENCH_TMPDIR=/some/dir puts it elsewhere.
set -eu
build=$1
runs=${2:-9}
base=${BENCH_TMPDIR:-}
if [ -z "$base" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; else base=${TMPDIR:-/tmp}; fi
fi
dir=$(mktemp -d "$base/quivo-bench-XXXXXX")
trap 'rm -rf "$dir"' EXIT
trap 'exit 130' INT TERM
"$build/bench/quivo_genera_archivio" "$dir"
"$build/bench/quivo_bench" "$dir" "$runs"
