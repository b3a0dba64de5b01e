#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
#   ./test.sh [CTEST ARGS]        Qt 5 build in build/ (warnings as errors), every test
#   ./test.sh --all [CTEST ARGS]  the same, then every
#                                 test again built with AddressSanitizer and
#                                 UndefinedBehaviorSanitizer in build-asan/, the Qt 6
#                                 build in build-qt6/ with every test, and the
#                                 Debian package built and checked
set -u
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/scripts_common.sh"
all=0
if [ "${1:-}" = "--all" ]; then
    all=1
    shift
fi
jobs="$(nproc 2>/dev/null || echo 2)"
vtan_install || { echo "package installation failed" >&2; exit 1; }
if [ "$all" = 1 ]; then
    vtan_install $VTAN_PACKAGES_ALL || { echo "package installation failed" >&2; exit 1; }
fi

status=0
step() {  # <name> <command...>: runs one step, reports its time, keeps the first failure
    local name="$1" start rc
    shift
    start=$(date +%s)
    "$@"
    rc=$?
    echo "== $name: $([ $rc = 0 ] && echo passed || echo FAILED) in $(( $(date +%s) - start )) s" >&2
    [ $rc = 0 ] || status=1
    return $rc
}
run_tests() { (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" "${@:2}"); }

step "Qt 5 build" vtan_build "$VTAN_BUILD" -DVTAN_WERROR=ON || exit 1
step "Qt 5 tests" run_tests "$VTAN_BUILD" "$@"
run_sanitized() {
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    run_tests "$@"
}
if [ "$all" = 1 ]; then
    # Sanitizers: any undefined behaviour or memory error ends the test that hit it.
    if step "ASan + UBSan build" vtan_build "$VTAN_ROOT/build-asan" -DVTAN_SANITIZE=ON; then
        step "ASan + UBSan tests" run_sanitized "$VTAN_ROOT/build-asan" "$@"
    fi
    if step "Qt 6 build" vtan_build "$VTAN_BUILD_QT6" -DVTAN_QT6=ON -DVTAN_WERROR=ON; then
        step "Qt 6 tests" run_tests "$VTAN_BUILD_QT6" "$@"
    fi
    step "Debian package" "$VTAN_ROOT/packaging/check-package.sh" "$VTAN_BUILD"
fi
exit $status
