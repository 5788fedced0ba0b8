#!/usr/bin/env bash
# Installs what pelorin needs to build, run and test on Debian 12, the Windows cross-build under wine
# included, and the packages named as arguments (the release's tools); installs only what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev googletest
  qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
  busybox-static libvterm-dev pkg-config
  # TLS: OpenSSL 3 for the Linux program; wine's Schannel needs the 32-bit GnuTLS.
  libssl-dev openssl libgnutls30:i386
  # The Windows program: the 32-bit MinGW-w64 toolchain and wine; both programs' tests on a display of
  # their own, driven by keyboard, mouse and clipboard.
  g++-mingw-w64-i686-posix mingw-w64-tools wine wine32 xvfb xdotool xclip x11-apps imagemagick
  python3 util-linux
  # The screen-reader tests: an accessibility bus in a private D-Bus session and its Python client.
  dbus at-spi2-core python3-pyatspi
  "$@"
)

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# wine32 is a 32-bit package.
new_architecture=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
  new_architecture=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ "$new_architecture" -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
[ ${#missing[@]} -eq 0 ] && exit 0
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
