#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and
# running Virelo need. Safe to run again: it returns quickly when all is present.
#   --full  also the heavy optional outside readers the tests use when they
#           are there (MNE-Python for the EDF+ export, about 400 MB); without
#           them those tests are skipped with the reason.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format python3
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6multimedia6
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libsqlite3-dev sqlite3
  libpq-dev postgresql
  libgtest-dev libgmock-dev libbenchmark-dev
  pulseaudio pulseaudio-utils
  xvfb xauth fonts-liberation imagemagick sox
  qt6-translations-l10n locales
  desktop-file-utils dpkg-dev xdotool help2man man-db
)
if [ "${1:-}" = "--full" ]; then
  packages+=(python3-mne)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
apt_opts=(-o DPkg::Lock::Timeout=600 -y -q --no-install-recommends)

echo "install-deps: installing ${missing[*]}" >&2
"${as_root[@]}" apt-get "${apt_opts[@]}" update -q || true
"${as_root[@]}" apt-get "${apt_opts[@]}" install "${missing[@]}"
