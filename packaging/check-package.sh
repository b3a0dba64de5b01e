#!/usr/bin/env bash
# Builds the Debian package from a configured build folder and checks it:
# contents and dependencies, the desktop entry, the AppStream metadata and the
# manual pages, an install and purge with dpkg into a scratch root that must
# leave nothing behind, and the installed programs (tests/tst_install run
# against the unpacked package).
#   packaging/check-package.sh [BUILD_DIR]     (default: build)
set -eu
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root_dir/build}" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

cmake --build "$build" --target vtan-manager vtan-cli vtan-sim updex vtan_translations vtan_man_pages tst_install >/dev/null
(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null) || fail "cpack failed"
deb="$(ls "$scratch"/out/vtan-manager_*.deb)"
echo "== $(basename "$deb")"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
echo "== contents"
dpkg-deb --contents "$deb" | awk '{print $NF}'

depends="$(dpkg-deb --field "$deb" Depends)"
for lib in libmodbus libc6 libstdc++; do
    case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done
case "$depends" in *libqt5core5a*|*libqt6core6*) ;; *) fail "Depends lacks the Qt core library: $depends" ;; esac
case "$depends" in *libqt5sql5-sqlite*|*libqt6sql6-sqlite*) ;; *) fail "Depends lacks the Qt SQLite driver: $depends" ;; esac
# Everything under /usr; no maintainer scripts that could leave files behind.
if dpkg-deb --contents "$deb" | awk '{print $NF}' | grep -v -E '^\./(usr/.*)?$'; then
    fail "files outside /usr"
fi
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'preinst|postinst|prerm|postrm' && fail "maintainer scripts"

echo "== unpacked"
dpkg-deb -x "$deb" "$scratch/root"
usr="$scratch/root/usr"
desktop-file-validate "$usr"/share/applications/*.desktop || fail "desktop entry"
appstreamcli validate --no-net "$usr"/share/metainfo/*.metainfo.xml || fail "AppStream metadata"
for page in "$usr"/share/man/man1/*.1.gz; do
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    lines="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | wc -l)"
    [ "$lines" -gt 10 ] || fail "$(basename "$page") renders $lines lines"
    echo "man -l $(basename "$page"): $lines lines"
done

echo "== dpkg install and purge in a scratch root"
inst="$scratch/inst"
mkdir -p "$inst/var/lib/dpkg/updates" "$inst/var/lib/dpkg/info"
touch "$inst/var/lib/dpkg/status"
dpkg_root() { dpkg --force-not-root --force-depends --force-script-chrootless --root="$inst" "$@"; }
dpkg_root -i "$deb" >/dev/null || fail "dpkg -i failed"
[ -x "$inst/usr/bin/vtan-manager" ] || fail "dpkg -i installed no vtan-manager"
dpkg_root -P vtan-manager >/dev/null || fail "dpkg -P failed"
left="$(cd "$inst" && find . -path ./var/lib/dpkg -prune -o -type f -print -o -type l -print)"
[ -z "$left" ] || fail "left after purge: $left"
echo "nothing left after purge"

echo "== installed programs"
(cd "$build/tests" && VTAN_INSTALL_PREFIX="$usr" QT_QPA_PLATFORM=offscreen ./tst_install) || fail "tst_install"
echo "package check passed: $(basename "$deb")"
