#!/usr/bin/env bash
# Installation checks, run by CTest on a built tree:
#
#   install_test.sh install BUILD BINDIR LIBDIR   cmake --install into a temporary
#       prefix; the installed virelo-cli records through the installed device
#       library and server and exports the recording; the desktop entry is valid
#   install_test.sh startup BUILD BINDIR LIBDIR   the installed virelo4 starts (in a
#       virtual X display): it answers its first question, loads the device
#       library and starts the server from its installed library folder
#   install_test.sh package BUILD BINDIR LIBDIR   cpack builds the .deb; dpkg-deb shows
#       its files and dependencies; its binaries, unpacked, find each other
#
# BINDIR and LIBDIR are the installed binary and device folders relative to the
# prefix (bin, lib/virelo). Exit 77 means skipped for want of a tool.
set -euo pipefail

mode=$1 build=$2 bindir=$3 libdir=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/virelo-install-XXXXXX")
block="virelo-install-$$"
cleanup() {
  rm -f "/dev/shm/$block" "/dev/shm/$block.server" "/dev/shm/$block.program"
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || { echo "SKIP: $1 is not installed ($2)"; exit 77; }; }

# A clean environment: nothing from the build tree on PATH or the library
# path, so the installed binaries can only find each other.
run_clean() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" VIRELO_HOME="$work/home" \
    VX310_BLOCK_NAME="/$block" VX310E_SOURCE=sim:7 \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} \
    ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} "$@"
}

# Records one second at 1000 samples a second (one whole data record and the
# rest in its tail) with the given virelo-cli, exports it as CSV and checks
# that every sample read is there and that they came from the server's
# simulation: a missing server would give zeros, stored as 1.
record_and_export() {
  local cli=$1
  mkdir -p "$work/home"
  run_clean "$cli" record "$work/home/r.txt" --seconds 1 --rate 1000 >"$work/record.log" 2>&1 ||
    { cat "$work/record.log"; fail "the installed virelo-cli could not record"; }
  run_clean "$cli" export-csv "$work/home/r.txt" "$work/home/r.csv" >/dev/null ||
    fail "the installed virelo-cli could not export"
  rows=$(($(wc -l <"$work/home/r.csv") - 1))
  [ "$rows" -gt 512 ] && [ "$rows" -le 1001 ] ||
    fail "expected the second's samples (more than one record, at most 1001), found $rows"
  distinct=$(tail -n +2 "$work/home/r.csv" | cut -d, -f7 | sort -u | wc -l)
  [ "$distinct" -gt 1 ] || fail "every sample has the same value: the server did not serve"
  rm -f "$work/home/r.txt" "$work/home/r.txt.coda" "$work/home/r.csv" "$work/home/r_marks.csv" \
    "$work/home/r_info.csv"
}

install_into() {
  cmake --install "$build" --prefix "$1" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
}

case "$mode" in
install)
  need desktop-file-validate desktop-file-utils
  prefix="$work/prefix"
  install_into "$prefix"
  for file in "$bindir/virelo4" "$bindir/virelo-cli" "$libdir/libvx310d.so" "$libdir/VX310E" \
    share/applications/virelo.desktop share/icons/hicolor/scalable/apps/virelo.svg; do
    [ -e "$prefix/$file" ] || fail "$file is not installed"
  done
  [ ! -e "$prefix/$bindir/libvx310d.so" ] || fail "the library went beside the program"
  [ -x "$prefix/$libdir/virelo-cli-full" ] || fail "virelo-cli-full is not in $libdir"
  [ ! -e "$prefix/$bindir/virelo-cli-full" ] || fail "virelo-cli-full is on PATH"
  desktop-file-validate "$prefix/share/applications/virelo.desktop" || fail "desktop entry"
  grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/virelo.svg" || fail "icon"
  record_and_export "$prefix/$bindir/virelo-cli"
  # The recorder's service unit is valid as systemd reads it (pointed at
  # this prefix's virelo-cli).
  unit="$prefix/lib/systemd/user/virelo-record@.service"
  [ -e "$unit" ] || fail "the recorder's service unit is not installed"
  if command -v systemd-analyze >/dev/null; then
    mkdir -p "$work/units" "$work/runtime" && chmod 700 "$work/runtime"
    grep -q '^ExecStart=virelo-cli ' "$unit" || fail "the unit runs another program"
    sed "s#^ExecStart=[^ ]*#ExecStart=$prefix/$bindir/virelo-cli#" "$unit" \
      >"$work/units/virelo-record@serra.service"
    XDG_RUNTIME_DIR="$work/runtime" systemd-analyze verify --user --man=no \
      "$work/units/virelo-record@serra.service" >"$work/verify.log" 2>&1 ||
      { cat "$work/verify.log"; fail "systemd-analyze verify"; }
    [ ! -s "$work/verify.log" ] || { cat "$work/verify.log"; fail "systemd-analyze reports"; }
  fi
  # Without its device library the program says so instead of running on.
  mv "$prefix/$libdir/libvx310d.so" "$prefix/moved.so"
  if run_clean "$prefix/$bindir/virelo-cli" record "$work/home/x.txt" --seconds 1 \
    >"$work/missing.log" 2>&1; then
    fail "virelo-cli recorded without its device library"
  fi
  grep -q 'libvx310d.so' "$work/missing.log" || { cat "$work/missing.log"; fail "no message"; }
  echo "installed files and the installed virelo-cli: ok"
  ;;
startup)
  need xvfb-run xvfb
  need xdotool xdotool
  prefix="$work/prefix"
  install_into "$prefix"
  mkdir -p "$work/home"
  cat >"$work/startup.sh" <<'SCRIPT'
#!/usr/bin/env bash
# Inside the virtual display: start the program, answer its first question
# (the update check) with Enter, its default No, and wait for the server.
virelo4=$1 block=$2 log=$3
"$virelo4" >"$log" 2>&1 &
pid=$!
status=1
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Virelo' | head -n 1)
if [ -n "$window" ]; then
  xdotool windowfocus --sync "$window" key Return
  # The library creates the block as it loads; the server takes its lock
  # once it serves. Polled for a minute at most.
  for _ in $(seq 1 600); do
    if [ -e "/dev/shm/$block" ] && [ -e "/dev/shm/$block.server" ]; then status=0; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
else
  echo "no window appeared" >>"$log"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit $status
SCRIPT
  chmod +x "$work/startup.sh"
  # Under AddressSanitizer, strict string checks take the X keyboard
  # library's strndup of a name that has no terminating 0 (which strndup
  # allows) for an overflow: they are left off for this run only.
  if [ -n "${ASAN_OPTIONS:-}" ]; then
    ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
  fi
  if ! run_clean xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$work/startup.sh" "$prefix/$bindir/virelo4" "$block" "$work/virelo4.log"; then
    cat "$work/virelo4.log"
    fail "the installed virelo4 did not start the device server"
  fi
  echo "installed virelo4 started its device server: ok"
  ;;
package)
  need dpkg-deb dpkg
  need cpack cmake
  cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
  deb=$(ls "$work"/package/virelo_*.deb)
  dpkg-deb --info "$deb" >"$work/info.txt"
  cat "$work/info.txt"
  grep -q '^ Package: virelo$' "$work/info.txt" || fail "package name"
  depends=$(sed -n 's/^ Depends: //p' "$work/info.txt")
  for dependency in libqt6widgets6 libqt6gui6 libqt6core6 libsqlite3-0 libc6 libstdc++6 \
    qt6-qpa-plugins; do
    grep -q "\\b$dependency\\b" <<<"$depends" || fail "$dependency is not among the dependencies"
  done
  grep -q '^ Recommends: .*qt6-translations-l10n' "$work/info.txt" || fail "recommends"
  dpkg-deb --contents "$deb" | tee "$work/contents.txt"
  for file in "./usr/bin/virelo4" "./usr/bin/virelo-cli" "./usr/lib/virelo/libvx310d.so" \
    "./usr/lib/virelo/VX310E" "./usr/lib/virelo/virelo-cli-full" \
    "./usr/share/applications/virelo.desktop" \
    "./usr/share/icons/hicolor/scalable/apps/virelo.svg" \
    "./usr/share/doc/virelo/copyright" "./usr/share/doc/virelo/changelog.gz" \
    "./usr/lib/udev/rules.d/60-virelo-serial.rules" \
    "./usr/lib/systemd/user/virelo-record@.service" \
    "./usr/share/man/man1/virelo4.1.gz" "./usr/share/man/man1/virelo-cli.1.gz" \
    "./usr/share/man/man1/VX310E.1.gz"; do
    grep -q " $file\$" "$work/contents.txt" || fail "$file is not in the package"
  done
  ! grep -q " ./usr/bin/virelo-cli-full\$" "$work/contents.txt" || fail "virelo-cli-full is on PATH"
  grep -q '^ Maintainer: ' "$work/info.txt" || fail "no maintainer"
  # The package's own binaries, unpacked, find each other.
  dpkg-deb -x "$deb" "$work/root"
  record_and_export "$work/root/usr/bin/virelo-cli"
  grep -q '^ExecStart=virelo-cli record --settings ' \
    "$work/root/usr/lib/systemd/user/virelo-record@.service" || fail "the unit runs another program"
  # Each manual page renders, and says what its program's --help says.
  if command -v man >/dev/null; then
    for program in virelo4 virelo-cli VX310E; do
      MANWIDTH=100 man -l "$work/root/usr/share/man/man1/$program.1.gz" >"$work/$program.man" \
        2>"$work/man.err" || { cat "$work/man.err"; fail "man -l $program.1.gz"; }
      grep -q -- '--version' "$work/$program.man" || fail "the page of $program shows no options"
    done
    grep -q 'export-csv' "$work/virelo-cli.man" || fail "the page of virelo-cli lists no commands"
  fi
  # Debian's own checks: no error and no warning.
  if command -v lintian >/dev/null; then
    lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
      { cat "$work/lintian.log"; fail "lintian"; }
    if grep -E '^[EW]: ' "$work/lintian.log"; then fail "lintian reports errors or warnings"; fi
  fi
  # Its dependencies can be met on this system.
  if apt-cache policy libqt6widgets6 2>/dev/null | grep -q 'Candidate: [0-9]'; then
    apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
      { cat "$work/apt.log"; fail "apt cannot install the package"; }
    grep -q '^Inst virelo ' "$work/apt.log" || { cat "$work/apt.log"; fail "apt would not install it"; }
  fi
  echo "package: ok"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
