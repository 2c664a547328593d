#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time on a
# copy of its seed corpus (fuzz/corpus/<target>); new inputs stay in the
# build directory, the repository's seeds are left as they are.
#   fuzz/run.sh [seconds per target, default 10] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
secondi=${1:-10}
shift || true
# Absolute paths: the targets work in a directory of their own.
build=$(realpath -m "${QUIVO_FUZZ_BUILD:-build-fuzz}")
cxx=${CXX_FUZZ:-clang++-14}

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build"

bersagli=("$@")
if [ "${#bersagli[@]}" -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do bersagli+=("$(basename "$f" .cpp)"); done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
esito=0
for b in "${bersagli[@]}"; do
  semi=$PWD/fuzz/corpus/${b%_fuzz}
  lavoro=$build/corpus/${b%_fuzz}
  mkdir -p "$lavoro" "$build/findings"
  [ -d "$semi" ] && cp -n "$semi"/* "$lavoro"/ 2>/dev/null || true
  echo "== $b: $secondi s"
  # -timeout: an input that takes longer is a finding, as a crash is (the
  # readers are linear; reader_time_fuzz gives them texts of megabytes).
  if ! "$build/$b" -max_total_time="$secondi" -timeout=10 -rss_limit_mb=2048 -max_len=1100000 \
       -print_final_stats=1 -artifact_prefix="$build/findings/$b-" "$lavoro" 2>"$build/$b.log"; then
    echo "!! $b found a fault: see $build/$b.log and $build/findings/"
    tail -40 "$build/$b.log"
    esito=1
  fi
  grep -E 'stat::number_of_executed_units|stat::new_units_added' "$build/$b.log" | sed "s/^/   $b /"
done
exit $esito
