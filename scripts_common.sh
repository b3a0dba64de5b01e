# Shared by run.sh and test.sh: install missing Debian packages, configure and build.
VTAN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
VTAN_BUILD="${VTAN_BUILD:-$VTAN_ROOT/build}"
VTAN_BUILD_QT6="${VTAN_BUILD_QT6:-$VTAN_ROOT/build-qt6}"
VTAN_PACKAGES="cmake g++ make pkg-config qtbase5-dev libqt5serialbus5-dev libqt5serialport5-dev libqt5charts5-dev \
qttools5-dev qttools5-dev-tools qttranslations5-l10n libmodbus-dev socat xvfb xauth imagemagick fonts-dejavu-core poppler-utils"
# ./test.sh --all also builds with Qt 6 and builds and checks the Debian package.
VTAN_PACKAGES_ALL="qt6-base-dev qt6-serialbus-dev qt6-serialport-dev qt6-charts-dev qt6-tools-dev qt6-tools-dev-tools \
qt6-l10n-tools qt6-translations-l10n qt6-qpa-plugins libgl-dev libqt6opengl6-dev dpkg-dev file gzip man-db groff-base \
desktop-file-utils appstream"

vtan_install() {  # [PACKAGE...]: the given ones, else VTAN_PACKAGES
  local missing=()
  for p in ${*:-$VTAN_PACKAGES}; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq >&2 || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2 || return 1
}

vtan_build() {  # [BUILD_DIR [CMAKE OPTION...]]: configures when needed or options are given, builds
  local jobs dir="${1:-$VTAN_BUILD}"
  [ $# -gt 0 ] && shift
  jobs=$(nproc 2>/dev/null || echo 2)
  # ccache, when the machine has it, makes rebuilds in a fresh clone cheap; paths
  # are taken relative to the clone so two clones share the cache.
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$VTAN_ROOT"
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  if [ ! -f "$dir/CMakeCache.txt" ] || [ $# -gt 0 ]; then
    cmake -S "$VTAN_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null || return 1
  fi
  cmake --build "$dir" -j"$jobs" -- --no-print-directory 2>&1 | grep -v -E '^\[ *[0-9]+%\]|Automatic MOC|AUTOMOC|AutoMoc|AutoRcc' || true
  return "${PIPESTATUS[0]}"
}
