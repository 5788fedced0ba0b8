#!/usr/bin/env bash
# Builds the release packages into dist/ and checks each of them, failing when a part is missing or
# wrong: the Windows program as a zip and as an installer for one user (installed and uninstalled
# silently under wine in a prefix of its own, and refused while the installed program runs), and the
# Linux program as a Debian package (its files, its control fields, lintian, the hardening of its
# program). VERSION is the CMake project's version.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/utf8-locale.sh
scripts/setup.sh nsis lintian devscripts dpkg-dev zip unzip icoutils appstream desktop-file-utils man-db

jobs=$(nproc)
rel=build-release
relwin=build-release-win32
cmake -S . -B "$rel" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELORIN_TESTS=OFF -DPELORIN_BENCH=OFF \
  -DPELORIN_WERROR=ON >/dev/null
cmake --build "$rel" -j "$jobs"
cmake -S . -B "$relwin" -G Ninja --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELORIN_TESTS=OFF -DPELORIN_WERROR=ON >/dev/null
cmake --build "$relwin" -j "$jobs" --target pelorin
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$rel/CPackConfig.cmake")
[ -n "$version" ] || { echo "no package version in $rel/CPackConfig.cmake" >&2; exit 1; }

rm -rf dist
mkdir -p dist
stage=$(mktemp -d "${TMPDIR:-/tmp}/pelorin-release-XXXXXX")
# The installer's checks run in a wine prefix of the stage's own; what still runs there ends with it.
prefix=$stage/wine/prefix
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; rm -rf "$stage"' EXIT

fail() {
  echo "release: $*" >&2
  exit 1
}

# The Windows program, stripped of its debug information; the build keeps its own.
exe=$stage/pelorin.exe
i686-w64-mingw32-strip -o "$exe" "$relwin/win32/pelorin.exe"
cmake -DOBJDUMP=i686-w64-mingw32-objdump -DPROGRAM="$exe" -P win32/CheckImports.cmake
i686-w64-mingw32-objdump -h "$exe" | grep -q '\.debug' && fail "pelorin.exe keeps debug sections"
wrestool -l "$exe" | grep -q -- '--type=24 --name=1 ' || fail "pelorin.exe has no manifest as resource 1"

echo "release: pelorin.exe checked"

# The zip: the program, README and LICENSE in a folder of the version's name.
zipdir=$stage/pelorin-$version
mkdir "$zipdir"
cp "$exe" README.md LICENSE "$zipdir/"
zip_file=dist/pelorin-$version-win32.zip
(cd "$stage" && zip -q -9 -r -X - "pelorin-$version") >"$zip_file"
listed=$(unzip -Z1 "$zip_file" | sort | tr '\n' ' ')
[ "$listed" = "pelorin-$version/ pelorin-$version/LICENSE pelorin-$version/README.md pelorin-$version/pelorin.exe " ] ||
  fail "the zip holds: $listed"

echo "release: $zip_file checked"

# The installer, and the uninstaller it installs, a program of its own built from the same script.
setup=dist/pelorin-$version-setup.exe
makensis -V2 -DUNINSTALLER -DVERSION="$version" -DICON="$PWD/resources/pelorin.ico" -DOUTFILE="$stage/Uninstall.exe" \
  packaging/pelorin.nsi
makensis -V2 -DVERSION="$version" -DEXE="$exe" -DUNINSTALL_EXE="$stage/Uninstall.exe" -DREADME="$PWD/README.md" \
  -DLICENSE="$PWD/LICENSE" -DICON="$PWD/resources/pelorin.ico" -DOUTFILE="$PWD/$setup" packaging/pelorin.nsi
# Installed and uninstalled silently; in between, while the installed pelorin runs, a silent uninstall
# and a silent install over it each fail with a non-zero exit code and leave everything as it was.
check_installer() {
  export WINEPREFIX=$prefix WINEDEBUG=-all
  scripts/wine-run.sh "$prefix" cmd /c exit
  scripts/wine-run.sh "$prefix" "$setup" /S || fail "the silent install ended with $?"
  wineserver -w
  local user
  user=$(find "$prefix/drive_c/users" -mindepth 1 -maxdepth 1 ! -name Public | head -n 1)
  local dir=$user/AppData/Local/Programs/pelorin
  local link=$user/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/pelorin.lnk
  local key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\pelorin'
  local uninstaller="C:\\users\\$(basename "$user")\\AppData\\Local\\Programs\\pelorin\\Uninstall.exe"
  local installed="pelorin.exe README.md LICENSE.txt Uninstall.exe"
  local f
  for f in $installed; do
    [ -f "$dir/$f" ] || fail "the installer left no $f in $dir"
  done
  cmp -s "$exe" "$dir/pelorin.exe" || fail "the installed pelorin.exe differs"
  [ -f "$link" ] || fail "the installer made no Start menu shortcut"
  wine reg query "$key" /v UninstallString 2>/dev/null | grep -q 'Programs\\pelorin\\Uninstall.exe' ||
    fail "the installer did not register its uninstaller"

  # pelorin started in its folder, as the shortcut starts it: it makes its debug log there at once.
  (cd "$dir" && exec wine ./pelorin.exe) >/dev/null 2>&1 &
  local running=$!
  local tries
  for tries in $(seq 100); do
    [ -f "$dir/pelorin.log" ] && break
    sleep 0.1
  done
  [ -f "$dir/pelorin.log" ] || fail "the installed pelorin did not start within 10 s"
  printf 'changed here\n' >>"$dir/README.md"
  local status=0
  scripts/wine-run.sh "$prefix" "$uninstaller" /S || status=$?
  [ "$status" -ne 0 ] || fail "the silent uninstall succeeded while pelorin ran"
  status=0
  scripts/wine-run.sh "$prefix" "$setup" /S || status=$?
  [ "$status" -ne 0 ] || fail "the silent install succeeded while pelorin ran"
  for f in $installed pelorin.log; do
    [ -f "$dir/$f" ] || fail "a refused uninstall or install removed $f"
  done
  tail -n 1 "$dir/README.md" | grep -qx 'changed here' || fail "a refused install replaced README.md"
  [ -f "$link" ] || fail "a refused uninstall removed the shortcut"
  wine reg query "$key" >/dev/null 2>&1 || fail "a refused uninstall removed the registration"
  kill "$running"
  wait "$running" || true

  # The user's settings stay.
  printf '[Connections]\r\nDefault=127.0.0.1|23\r\n' >"$user/AppData/Roaming/pelorin.ini"
  scripts/wine-run.sh "$prefix" "$uninstaller" /S || fail "the silent uninstall ended with $?"
  wineserver -w
  [ ! -e "$dir" ] || fail "the uninstaller left $dir: $(ls "$dir")"
  [ ! -e "$link" ] || fail "the uninstaller left the shortcut"
  wine reg query "$key" >/dev/null 2>&1 && fail "the uninstaller left its registration"
  [ -f "$user/AppData/Roaming/pelorin.ini" ] || fail "the uninstaller removed the user's settings"
  wineserver -k 2>/dev/null || true
}
check_installer
echo "release: $setup installed and uninstalled silently under wine, and refused while pelorin ran"

# The Debian package.
(cd "$rel" && cpack -G DEB >/dev/null)
deb_name=$(cd "$rel" && ls pelorin_"$version"_*.deb)
cp "$rel/$deb_name" dist/
deb=dist/$deb_name
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/pelorin ./usr/share/man/man1/pelorin.1.gz ./usr/share/applications/pelorin.desktop \
  ./usr/share/icons/hicolor/64x64/apps/pelorin.png ./usr/share/icons/hicolor/scalable/apps/pelorin.svg \
  ./usr/share/metainfo/org.example.pelorin.metainfo.xml ./usr/share/doc/pelorin/copyright \
  ./usr/share/doc/pelorin/changelog.gz; do
  grep -qxF "$f" <<<"$files" || fail "the package lacks $f"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
dpkg-deb -f "$deb" Description | head -n 1 | grep -qi '^pelorin' && fail "the summary starts with the name"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "the package has no extended description"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the package's dependencies were not computed"
lintian --fail-on error "$deb"
unpacked=$stage/deb
dpkg-deb -x "$deb" "$unpacked"
hardening-check --nocfprotection "$unpacked/usr/bin/pelorin"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.example.pelorin.metainfo.xml" >/dev/null
desktop-file-validate "$unpacked/usr/share/applications/pelorin.desktop"
man --warnings -l "$unpacked/usr/share/man/man1/pelorin.1.gz" >/dev/null

echo "release: $deb checked"
echo "release $version:"
ls -l dist
