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
summary=()
suite_result=""
step() {  # <name> <command...>: runs one step, reports its time, keeps the first failure
    local name="$1" rc times line
    shift
    times=$(mktemp)
    # Wall and CPU time (user + system, the step's programs included).
    exec 3>&2
    { TIMEFORMAT='%R %U %S'; time "$@" 2>&3; } 2>"$times"
    rc=$?
    exec 3>&-
    line=$(awk -v n="$name" -v ok="$([ $rc = 0 ] && echo passed || echo FAILED)" \
        '{ printf "== %s: %s in %d s (CPU %d s)", n, ok, $1 + 0.5, $2 + $3 + 0.5 }' "$times")
    rm -f "$times"
    echo "$line" >&2
    summary+=("$line")
    [ -n "$suite_result" ] && summary+=("   $suite_result")
    suite_result=""
    [ $rc = 0 ] || status=1
    return $rc
}
finish() {  # the steps' times and each suite's result again, at the end of the log
    echo "== Summary" >&2
    local line
    for line in "${summary[@]}"; do echo "$line" >&2; done
    exit $status
}
# ctest -j in slots: a test that mostly waits takes one, any other a whole core
# (VTAN_TEST_SLOTS in tests/CMakeLists.txt).
run_tests() {
    local slots rc
    slots=$(sed -n 's/^VTAN_TEST_SLOTS:STRING=//p' "$1/CMakeCache.txt" 2>/dev/null)
    (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(( jobs * ${slots:-1} ))" "${@:2}") \
        | tee "$1/ctest.log"
    rc=${PIPESTATUS[0]}
    # The suite's result line ("100% tests passed, 0 tests failed out of N")
    # and the failed tests by name.
    suite_result="$(basename "$1"): $(grep -E 'tests passed|tests failed' "$1/ctest.log" | tail -n 1)"
    suite_result+="$(sed -n '/^The following tests FAILED:/,$p' "$1/ctest.log" | grep -E '^[[:space:]]+[0-9]+ - ' \
        | sed 's/^[[:space:]]*/\n     /')"
    return "$rc"
}

step "Qt 5 build" vtan_build "$VTAN_BUILD" -DVTAN_WERROR=ON || finish
step "Qt 5 tests" run_tests "$VTAN_BUILD" "$@"
run_sanitized() {
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    run_tests "$@"
}
if [ "$all" = 1 ]; then
    # Sanitizers: any undefined behaviour or memory error ends the test that hit it.
    if step "ASan + UBSan build" vtan_build "$VTAN_ROOT/build-asan" -DVTAN_SANITIZE=ON -DVTAN_BENCH=OFF; then
        step "ASan + UBSan tests" run_sanitized "$VTAN_ROOT/build-asan" "$@"
    fi
    if step "Qt 6 build" vtan_build "$VTAN_BUILD_QT6" -DVTAN_QT6=ON -DVTAN_WERROR=ON; then
        step "Qt 6 tests" run_tests "$VTAN_BUILD_QT6" "$@"
    fi
    step "Debian package" "$VTAN_ROOT/packaging/check-package.sh" "$VTAN_BUILD"
fi
finish
