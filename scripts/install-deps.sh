#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when
# any is missing. Works as root or as a user with sudo.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxcb1-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libgif-dev libtiff-dev libopenjp2-7-dev libexiv2-dev
  # running: a Wayland desktop without XWayland still starts the program
  qt6-wayland
  # tests
  libgtest-dev libgmock-dev googletest
  xvfb xauth openbox xcompmgr x11-utils xdotool xclip fonts-dejavu-core
  qt6-image-formats-plugins libopenjp2-tools
  exiv2 libimage-exiftool-perl   # independent readers of photo metadata
  appstream                      # validates the AppStream metainfo file
  python3-gi gir1.2-gtk-3.0   # a GTK drag source stands in for a file manager
  weston xwayland wl-clipboard  # a nested Wayland desktop, its X server and its clipboard tools
  # fuzzing
  clang libclang-rt-14-dev
  # benchmarks (peers measured side by side; the tools are the whole-process peers)
  libbenchmark-dev libvips-dev imagemagick libjpeg-turbo-progs libtiff-tools libopenjp2-tools
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "error: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
