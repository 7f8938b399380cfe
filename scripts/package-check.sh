#!/usr/bin/env bash
# Checks that Tarvok installs like a desktop program: validates the desktop entry and the AppStream
# metadata, installs into a scratch prefix and runs the installed programs, builds the Debian
# package, installs it on this machine, runs /usr/bin/tarvok and /usr/bin/tctool, then purges the
# package and checks that none of its files is left behind.
#
#   bash scripts/package-check.sh [BUILD_DIR]     (default: build; configured when it is not yet)
#
# Installing and purging the package needs root (through sudo when not root). The programs' help
# runs without a display.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
build="${1:-build}"
app_id=de.tarvok.Tarvok

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
apt_get=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600)

fail() {
  echo "package check: $*" >&2
  exit 1
}

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# cpack builds the whole project before it installs; after the test command's build this is quick.
cmake --build "$build" -j "$(nproc)"
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
[ -n "$version" ] || fail "no package version in $build/CPackConfig.cmake"

# Every option that a program's --help names must be in its manual page (minus signs as \-).
check_manpage() {
  local page="$1" help="$2" option
  gzip -t "$page" || fail "$page is no gzip file"
  for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    zcat "$page" | grep -qF -- "${option//-/\\-}" || fail "$page does not name $option"
  done
}

# --- Install into a scratch prefix -----------------------------------------------------------------
prefix="$scratch/usr"
cmake --install "$build" --prefix "$prefix" >/dev/null
desktop-file-validate "$prefix/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml"
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  file "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is not a $size x $size PNG"
done
file "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" | grep -q "SVG" || fail "no scalable icon"

tarvok_help="$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/tarvok" --help)"
[ "$(head -n 1 <<<"$tarvok_help")" = "Tarvok $version - PC-Benchmark" ] ||
  fail "tarvok --help does not begin with \"Tarvok $version - PC-Benchmark\""
tctool_help="$("$prefix/bin/tctool" --help)"
check_manpage "$prefix/share/man/man1/tarvok.1.gz" "$tarvok_help"
check_manpage "$prefix/share/man/man1/tctool.1.gz" "$tctool_help"
echo "package check: scratch install in $prefix is complete"

# --- Build the Debian package ----------------------------------------------------------------------
arch="$(dpkg --print-architecture)"
rm -f "$build"/package/tarvok_*.deb
cpack --config "$build/CPackConfig.cmake" >/dev/null
deb="$(cd "$build/package" && pwd)/tarvok_${version}_${arch}.deb"
[ -f "$deb" ] || fail "cpack made no $deb"
dpkg-deb -f "$deb" Section | grep -qx utils || fail "$deb has no section utils"
depends="$(dpkg-deb -f "$deb" Depends)"
grep -q 'libqt6widgets6' <<<"$depends" || fail "$deb does not depend on the Qt libraries it links: $depends"
grep -q 'libqt6sql6-sqlite' <<<"$depends" || fail "$deb does not depend on Qt's SQLite driver: $depends"
recommends="$(dpkg-deb -f "$deb" Recommends)"
grep -q 'qt6-wayland' <<<"$recommends" || fail "$deb does not recommend Qt's Wayland platform: $recommends"
dpkg-deb -f "$deb" Maintainer | grep -q '<.*@.*>' || fail "$deb has no maintainer address"

# --- Install it on this machine and run the programs -----------------------------------------------
if dpkg-query -W -f='${Status}' tarvok 2>/dev/null | grep -q "installed"; then
  "${apt_get[@]}" purge tarvok >/dev/null
fi
"${apt_get[@]}" install --no-install-recommends "$deb" >/dev/null
dpkg -L tarvok >"$scratch/files"
for path in /usr/bin/tarvok /usr/bin/tctool "/usr/share/applications/$app_id.desktop" \
  "/usr/share/metainfo/$app_id.metainfo.xml" "/usr/share/icons/hicolor/48x48/apps/$app_id.png" \
  "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" /usr/share/man/man1/tarvok.1.gz \
  /usr/share/man/man1/tctool.1.gz; do
  grep -qx "$path" "$scratch/files" || fail "the package does not hold $path"
done

[ "$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/tarvok --help)" = "$tarvok_help" ] ||
  fail "/usr/bin/tarvok --help differs from the scratch install's"

mkdir -p "$scratch/archive/Daten"
printf 'Tarvok\n' >"$scratch/archive/Daten/gruss.txt"
head -c 100000 /dev/zero >"$scratch/archive/Daten/nullen.bin"
/usr/bin/tctool pack "$scratch/probe.tc" --dir Daten --file Daten/gruss.txt "$scratch/archive/Daten/gruss.txt" \
  --file Daten/nullen.bin "$scratch/archive/Daten/nullen.bin"
/usr/bin/tctool list "$scratch/probe.tc" | tee "$scratch/listing"
grep -q "^whole-archive form, 3 entries$" "$scratch/listing" || fail "tctool list does not count 3 entries"
grep -qF 'Daten\gruss.txt' "$scratch/listing" || fail "tctool list does not show Daten\\gruss.txt"
grep -qE '^file +100000  Daten\\nullen.bin$' "$scratch/listing" || fail "tctool list does not show nullen.bin"

# --- Purge it: nothing of it may be left -----------------------------------------------------------
"${apt_get[@]}" purge tarvok >/dev/null
status="$(dpkg-query -W -f='${db:Status-Status}' tarvok 2>/dev/null || true)"
[ -z "$status" ] || [ "$status" = not-installed ] || fail "tarvok is still known to dpkg as $status"
left=0
while IFS= read -r path; do
  [ "$path" = "/." ] && continue
  [ -e "$path" ] || [ -L "$path" ] || continue
  # A folder of the package may stay only because another package has it too.
  if [ -d "$path" ] && [ ! -L "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1; then
    continue
  fi
  echo "package check: left behind after purge: $path" >&2
  left=1
done <"$scratch/files"
[ "$left" -eq 0 ] || fail "purging tarvok left files behind"
echo "package check: $(basename "$deb") installed, ran and purged without leftovers"
