#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each for the given number of seconds (default 30), one after the other;
# FUZZ_PARALLEL=N runs N at a time. Seeds come from the shipped content and fuzz/corpus/ (which
# holds the reproducers of past defects); new inputs go to build-fuzz/corpus/, crashes to
# build-fuzz/crashes/. Exits non-zero when a target finds a crash.
#   scripts/fuzz.sh [seconds] [target...]     targets: content prefs levellist options wav
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-30}"
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(content prefs levellist options wav)
JOBS="${JOBS:-4}"
PARALLEL="${FUZZ_PARALLEL:-1}"

scripts/install-deps.sh fuzz

# Clang 14 cannot emit the function check of UBSan around coroutine frames ("Cannot represent a
# difference across sections"), so that one check is left out.
FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1 -gline-tables-only"
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DBRICK_FUZZ=ON -DBRICK_TESTS=OFF -DBRICK_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
fi
cmake --build build-fuzz -j"$JOBS" --target $(printf 'fuzz_%s ' "${TARGETS[@]}")

# Seeds from the shipped content, made fresh each run: the content target takes a first byte
# that says what the file is (0 scene, 1 template, 2 data asset).
SEEDS=build-fuzz/seeds
rm -rf "$SEEDS"
mkdir -p "$SEEDS"/{content,prefs,levellist,options,wav}
n=0
while IFS= read -r -d '' f; do
  case "$f" in
    *.scene.json) kind='\x00' ;;
    *.template.json) kind='\x01' ;;
    *) kind='\x02' ;;
  esac
  { printf "$kind"; cat "$f"; } > "$SEEDS/content/$n"
  n=$((n + 1))
done < <(find content -name '*.json' ! -name build.json -print0 | sort -z)
printf '{"format":1,"entries":[\n{"key":"Level","int":5},\n{"key":"LevelList","string":"{\\"levels\\":[0,1,2]}"},\n{"key":"Speed","float":2.5},\n{"key64":"/w==","string64":"AP8="}\n]}\n' > "$SEEDS/prefs/store"
printf '{"levels":[0,1,2,3,4,5,6,7]}' > "$SEEDS/levellist/list"
printf -- '--headless\0--levels\0008\0--seed=42\0--profile\0/tmp/p' > "$SEEDS/options/args"
# A 16-bit stereo WAV of four frames.
printf 'RIFF\x34\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00\x44\xac\x00\x00\x10\xb1\x02\x00\x04\x00\x10\x00data\x10\x00\x00\x00\x00\x00\xff\x7f\x00\x80\x01\x00\x10\x00\xf0\xff\x00\x40\x00\xc0' > "$SEEDS/wav/stereo"

run_one() {
  local t="$1"
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/crashes/$t" "fuzz/corpus/$t"
  local log="build-fuzz/$t.log"
  if ./build-fuzz/fuzz/fuzz_$t -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/crashes/$t/" "build-fuzz/corpus/$t" "fuzz/corpus/$t" "$SEEDS/$t" >"$log" 2>&1; then
    echo "fuzz $t: clean, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs in ${SECONDS_EACH} s"
  else
    echo "fuzz $t: FAILED (see $log and build-fuzz/crashes/$t/)"
    tail -n 30 "$log"
    return 1
  fi
}

status=0
pids=()
for t in "${TARGETS[@]}"; do
  run_one "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$PARALLEL" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
