#!/usr/bin/env bash
# Installs what is missing, builds, and starts V-TAN Manager.
# With a USB serial adapter present (/dev/ttyUSB*, /dev/ttyACM*) the program starts in
# the current folder and uses its vtan_manager_settings.conf; otherwise it starts against
# the simulated controller vtan-sim, in a demo folder of its own.
set -u
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/scripts_common.sh"
vtan_install || { echo "package installation failed" >&2; exit 1; }
vtan_build || { echo "build failed" >&2; exit 1; }

launch=("$VTAN_BUILD/vtan-manager")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running on a virtual X server (xvfb-run)." >&2
  launch=(xvfb-run -a -s "-screen 0 1280x800x24" "${launch[@]}")
fi

# VTAN_DEMO=1 forces the simulator even with an adapter plugged in.
if [ "${VTAN_DEMO:-0}" != "1" ] && { compgen -G "/dev/ttyUSB*" || compgen -G "/dev/ttyACM*"; } >/dev/null; then
  exec "${launch[@]}"
fi

demo="${XDG_STATE_HOME:-$HOME/.local/state}/vtan-manager-demo"
mkdir -p "$demo" || exit 1
link="$demo/controller"
"$VTAN_BUILD/vtan-sim" --pty "$link" --log "$demo/sim.log" >"$demo/sim.out" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null' EXIT INT TERM
for _ in $(seq 100); do
  grep -q "^ready " "$demo/sim.out" 2>/dev/null && break
  kill -0 "$sim" 2>/dev/null || { cat "$demo/sim.out" >&2; exit 1; }
  sleep 0.1
done
grep -q "^ready " "$demo/sim.out" || { echo "the simulator did not start" >&2; exit 1; }

# The demo folder's own configuration points the program at the simulator.
cat >"$demo/vtan_manager_settings.conf" <<CONF
[ModbusInfo]
COMPort=$link
Descriptor=vtan-sim
Address=10
CONF
echo "Simulated controller on $link; its password is the factory password (1234 unless vtan_manager_install.ini sets another)." >&2
cd "$demo" && "${launch[@]}"
