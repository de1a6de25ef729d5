#!/usr/bin/env bash
# A fuzzing campaign on the chat file reader: builds the libFuzzer target with
# clang and the address and undefined-behaviour checks in build-fuzz/, runs it
# on one worker (niced) from the seed corpus, and reports the coverage of the
# reader's files. Inputs that fail land in build-fuzz/artifacts/: copy each
# into tests/fuzz/regressions/ once mended, so the tests replay it.
#
#   bash scripts/fuzz.sh [RUNS] [libFuzzer options...]     RUNS defaults to 1000000
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RIVU_FUZZ_DIR:-$root/build-fuzz}"
runs="${1:-1000000}"
shift || true

# clang with libFuzzer's runtime and the coverage tools: only this script needs them.
wanted=(clang libclang-rt-14-dev llvm)
missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
bash "$root/scripts/install-deps.sh"

if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DRIVU_FUZZ=ON -DRIVU_BUILD_TESTS=OFF \
        "-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping"
fi
nice cmake --build "$build" --target fuzz_chatfile

work="$build/corpus"
mkdir -p "$work" "$build/artifacts"
cd "$build"
export LLVM_PROFILE_FILE="$build/campaign.profraw"
rm -f "$build/campaign.profraw"
# A smaller quarantine and shorter allocation stacks keep one input cheap; the
# font configuration library's one-time allocations are not reported as leaks.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=16:malloc_context_size=8"
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
set +e
nice -n 10 "$build/fuzz/fuzz_chatfile" -runs="$runs" -timeout=1 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -dict="$root/tests/fuzz/chatfile.dict" \
    -artifact_prefix="$build/artifacts/" "$@" \
    "$work" "$root/tests/fuzz/corpus" "$root/tests/fuzz/regressions" 2>&1 | tee "$build/campaign.log"
status=${PIPESTATUS[0]}
set -e

# Line and region coverage of the reader and the text routines over the whole campaign.
if [ -f "$build/campaign.profraw" ]; then
    llvm-profdata merge -sparse "$build/campaign.profraw" -o "$build/campaign.profdata"
    llvm-cov report "$build/fuzz/fuzz_chatfile" -instr-profile="$build/campaign.profdata" > "$build/coverage-all.txt"
    grep -E '^Filename|flashDoc_xml\.cpp|/lib\.cpp|flashComponents\.cpp|^TOTAL' "$build/coverage-all.txt" \
        | tee "$build/coverage.txt"
fi
exit "$status"
