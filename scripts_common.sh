# Shared by run.sh and test.sh: install missing Debian packages, configure and build.
VTAN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
VTAN_BUILD="${VTAN_BUILD:-$VTAN_ROOT/build}"
VTAN_PACKAGES="cmake g++ make pkg-config qtbase5-dev libqt5serialbus5-dev libqt5serialport5-dev libqt5charts5-dev \
qttools5-dev qttools5-dev-tools qttranslations5-l10n libmodbus-dev socat xvfb xauth imagemagick fonts-dejavu-core"

vtan_install() {
  local missing=()
  for p in $VTAN_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq >&2 || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2 || return 1
}

vtan_build() {
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  if [ ! -f "$VTAN_BUILD/CMakeCache.txt" ]; then
    cmake -S "$VTAN_ROOT" -B "$VTAN_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || return 1
  fi
  cmake --build "$VTAN_BUILD" -j"$jobs" -- --no-print-directory 2>&1 | grep -v -E '^\[ *[0-9]+%\]|Automatic MOC|AUTOMOC|AutoMoc|AutoRcc' || true
  return "${PIPESTATUS[0]}"
}
