# Shared by run.sh and test.sh: install missing Debian packages, configure and build.
VTAN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
VTAN_BUILD="${VTAN_BUILD:-$VTAN_ROOT/build}"
VTAN_BUILD_QT6="${VTAN_BUILD_QT6:-$VTAN_ROOT/build-qt6}"
VTAN_PACKAGES="cmake g++ make ninja-build ccache lld pkg-config qtbase5-dev libqt5serialbus5-dev libqt5serialport5-dev libqt5charts5-dev libqt5sql5-sqlite \
qttools5-dev qttools5-dev-tools qttranslations5-l10n libmodbus-dev socat xvfb xauth imagemagick fonts-dejavu-core poppler-utils"
# ./test.sh --all also builds with Qt 6 and builds and checks the Debian package.
VTAN_PACKAGES_ALL="qt6-base-dev libqt6sql6-sqlite qt6-serialbus-dev qt6-serialport-dev qt6-charts-dev qt6-tools-dev qt6-tools-dev-tools \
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
  # ccache, when the machine has it, makes rebuilds and fresh clones cheap: paths
  # are taken relative to the clone and the clone's folder is left out of the
  # key, so two clones share the cache; the sloppiness lets the precompiled
  # headers hit too (they are made from the toolkit's headers only) and
  # trusts headers generated just before the file that includes them.
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$VTAN_ROOT" CCACHE_NOHASHDIR=1
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  # Ninja when the machine has it: it keeps both cores busy across targets.
  local generator="Unix Makefiles"
  command -v ninja >/dev/null 2>&1 && generator="Ninja"
  if [ -f "$dir/CMakeCache.txt" ]; then
    local had
    had=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$dir/CMakeCache.txt")
    if [ "$had" != "$generator" ]; then
      # Set up with another generator: configure again from scratch, keeping
      # the folder's own VTAN_ options.
      echo "Configuring $dir again for $generator (it was set up for $had)" >&2
      set -- $(sed -n 's/^\(VTAN_[A-Z0-9_]*\):\([A-Z]*\)=\(.*\)$/-D\1:\2=\3/p' "$dir/CMakeCache.txt") "$@"
      rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
  fi
  if [ ! -f "$dir/CMakeCache.txt" ] || [ $# -gt 0 ]; then
    cmake -S "$VTAN_ROOT" -B "$dir" -G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null || return 1
  fi
  local extra=()
  [ "$generator" = "Unix Makefiles" ] && extra=(-- --no-print-directory)
  cmake --build "$dir" -j"$jobs" "${extra[@]}" 2>&1 \
    | grep -v -E '^\[ *[0-9]+%\]|^\[[0-9]+/[0-9]+\] |Automatic MOC|AUTOMOC|AutoMoc|AutoRcc' || true
  return "${PIPESTATUS[0]}"
}
