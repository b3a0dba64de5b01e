#!/usr/bin/env bash
# Installs what is missing, builds, and starts V-TAN Manager.
set -u
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/scripts_common.sh"
vtan_install || { echo "package installation failed" >&2; exit 1; }
vtan_build || { echo "build failed" >&2; exit 1; }
exec "$VTAN_BUILD/vtan-manager" "$@"
