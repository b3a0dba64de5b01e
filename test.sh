#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
set -u
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/scripts_common.sh"
vtan_install || { echo "package installation failed" >&2; exit 1; }
vtan_build || { echo "build failed" >&2; exit 1; }
cd "$VTAN_BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc 2>/dev/null || echo 2)" "$@"
