#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
#   ./test.sh [CTEST ARGS]         the normal build in build/ and its tests (quick)
#   ./test.sh --all [CTEST ARGS]   that, then the slow variants: the whole suite
#                                  again built with AddressSanitizer and
#                                  UndefinedBehaviorSanitizer in build-asan/
# Exit code: 0 when every build and every test passed.
set -u
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/scripts_common.sh"
all=0
ctest_args=()
for a in "$@"; do
  if [ "$a" = "--all" ]; then all=1; else ctest_args+=("$a"); fi
done
jobs=$(nproc 2>/dev/null || echo 2)

vtan_install || { echo "package installation failed" >&2; exit 1; }
vtan_build || { echo "build failed" >&2; exit 1; }
(cd "$VTAN_BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" "${ctest_args[@]}")
status=$?
[ "$all" -eq 1 ] || exit "$status"

# Sanitizers: any undefined behaviour or memory error ends the test that hit it.
echo "== ASan + UBSan build (build-asan) ==" >&2
VTAN_BUILD="$VTAN_ROOT/build-asan" vtan_build -DVTAN_SANITIZE=ON || { echo "sanitizer build failed" >&2; exit 1; }
(cd "$VTAN_ROOT/build-asan" \
  && ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}" \
     UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
     QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" "${ctest_args[@]}") || status=1
exit "$status"
