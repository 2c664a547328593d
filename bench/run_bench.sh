#!/bin/sh
# Writes the lifetime archive once into a fresh temporary directory, runs
# every benchmark on it and prints the one table; the directory goes at
# the end. Usage: bench/run_bench.sh BUILD_DIR [RUNS]
set -eu
build=$1
runs=${2:-9}
dir=$(mktemp -d "${TMPDIR:-/tmp}/quivo-bench-XXXXXX")
trap 'rm -rf "$dir"' EXIT
trap 'exit 130' INT TERM
"$build/bench/quivo_genera_archivio" "$dir"
"$build/bench/quivo_bench" "$dir" "$runs"
