#!/usr/bin/env bash
# Runs the libFuzzer harnesses built in build-fuzz/ (./dev builds them first). From the
# project root:
#   fuzz/run.sh fuzz [SECONDS [HARNESS...]]
#                fuzz each harness (all by default) for SECONDS (default 60), one at a time,
#                on the corpora kept in build-fuzz/corpus/
#   fuzz/run.sh smoke
#                4 seconds of every harness on a fresh corpus, then the regression files
# Prints one line per harness; fails when any run finds a crash, leak, timeout or OOM.
set -euo pipefail
cd "$(dirname "$0")/.."

# The harnesses fuzz/CMakeLists.txt built, the whole loader first.
HARNESSES=(fuzz_loader)
for harness in build-fuzz/fuzz/fuzz_*; do
  if [ -x "$harness" ] && [ "${harness##*/}" != fuzz_loader ]; then HARNESSES+=("${harness##*/}"); fi
done
# Limits for every input; going over one is a finding, like a crash or a leak.
FUZZ_LIMITS=(-rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=10
  -close_fd_mask=3) # the harness checks the decoders' output itself

# The fixture folders that seed a harness's corpus, and its dictionary.
fuzz_seeds() {
  case $1 in
    fuzz_loader)
      for harness in "${HARNESSES[@]:1}"; do fuzz_seeds "$harness"; done
      echo fuzz-regressions
      ;;
    fuzz_icon) echo ico ;;
    *) echo "${1#fuzz_}" ;;
  esac
}
fuzz_dict() {
  if [ "$1" = fuzz_loader ]; then
    cat fuzz/dict/*.dict >build-fuzz/loader.dict
    echo -dict=build-fuzz/loader.dict
  elif [ -f "fuzz/dict/${1#fuzz_}.dict" ]; then
    echo "-dict=fuzz/dict/${1#fuzz_}.dict"
  fi
}

# fuzz SECONDS CORPORA HARNESS...: runs each harness in turn for SECONDS on the corpus
# CORPORA/HARNESS, which the matching fixtures seed and which keeps what the run adds.
fuzz() {
  local seconds=$1 corpora=$2 name corpus log folder start runs result failed=0
  shift 2
  mkdir -p build-fuzz/artifacts
  for name in "$@"; do
    corpus=$corpora/$name
    log=$corpora/$name.log
    mkdir -p "$corpus"
    for folder in $(fuzz_seeds "$name"); do
      find "tests/fixtures/$folder" -maxdepth 1 -type f ! -name '*.py' ! -name '*.sh' \
        ! -name '*.rgb' ! -name '*.rgba' ! -name 'README*' -exec cp -n -t "$corpus" {} +
    done
    start=$SECONDS
    if "build-fuzz/fuzz/$name" "$corpus" -max_total_time="$seconds" -print_final_stats=1 \
      $(fuzz_dict "$name") -artifact_prefix="build-fuzz/artifacts/$name-" \
      "${FUZZ_LIMITS[@]}" >"$log" 2>&1; then
      result="no findings"
    else
      result="FINDING, see $log and build-fuzz/artifacts/"
      failed=1
      tail -n 60 "$log" >&2
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    printf '%-14s %10s executions in %5d s, corpus %5d files: %s\n' "$name" "${runs:-?}" \
      $((SECONDS - start)) "$(find "$corpus" -type f | wc -l)" "$result"
  done
  return $failed
}

# Every input once through the whole loader: the files that earlier fuzzing runs broke.
fuzz_regressions() {
  local log=build-fuzz/regressions.log
  if build-fuzz/fuzz/fuzz_loader "${FUZZ_LIMITS[@]}" tests/fixtures/fuzz-regressions/* >"$log" 2>&1; then
    echo "fuzz regressions: $(grep -c '^Executed' "$log") files, no findings"
  else
    tail -n 60 "$log" >&2
    echo "fuzz regressions: FINDING, see $log" >&2
    return 1
  fi
}

case "${1:-}" in
  fuzz)
    seconds=${2:-60}
    shift $(($# > 1 ? 2 : $#))
    (($#)) || set -- "${HARNESSES[@]}"
    fuzz "$seconds" build-fuzz/corpus "$@"
    ;;
  smoke)
    rm -rf build-fuzz/smoke
    failed=0
    fuzz 4 build-fuzz/smoke "${HARNESSES[@]}" || failed=1
    fuzz_regressions || failed=1
    exit $failed
    ;;
  *)
    echo "usage: fuzz/run.sh fuzz [SECONDS [HARNESS...]] | smoke" >&2
    exit 2
    ;;
esac
