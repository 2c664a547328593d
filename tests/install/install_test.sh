#!/usr/bin/env bash
# The installed program: the tree that an install lays out, the Makefile's
# PREFIX and DESTDIR, the Debian package, the manual pages.
#   install_test.sh CHECK SOURCE_DIR BUILD_DIR VERSION
# No pipefail: `grep -q` and `head` end a pipe early, on purpose.
set -eu
check=$1 src=$2 build=$3 version=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quivo-install-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# The tools' own scratch files go with it: lintian leaves one behind.
export TMPDIR=$tmp
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "SKIP: $*"; exit 77; }

# Every file of an install under PREFIX, and nothing else (no test program).
expected_tree() {
  local p=$1
  printf '%s\n' "$p/bin/quivo" "$p/share/applications/quivo.desktop" \
    "$p/share/doc/quivo/README.md" "$p/share/doc/quivo/changelog.gz" "$p/share/doc/quivo/copyright" \
    "$p/share/man/it/man1/quivo.1.gz" "$p/share/man/man1/quivo.1.gz" \
    "$p/share/metainfo/org.quivo.Quivo.metainfo.xml" "$p/share/quivo/country.lst" | sort
}

# ROOT PREFIX: the tree is complete and its program works on its own files.
check_tree() {
  local root=$1 p=$2
  diff <(expected_tree "$p") <(find "${root:-$p}" -type f | sed "s|^$root||" | sort) >"$tmp/diff" ||
    fail "install tree under $root differs: $(cat "$tmp/diff")"
  cmp -s "$root$p/share/quivo/country.lst" "$src/data/country.lst" || fail "country.lst is not the shipped one"
  local out
  out=$("$root$p/bin/quivo" --version | head -n 1)
  [ "$out" = "quivo $version" ] || fail "--version printed '$out'"
  # The program finds the country list beside itself, wherever it is.
  XDG_DATA_HOME="$tmp/xdg-$RANDOM" "$root$p/bin/quivo" init "$tmp/archive-$RANDOM" >"$tmp/init.out" 2>&1 ||
    fail "init failed: $(cat "$tmp/init.out")"
  local made
  made=$(sed -n 's/^Archivio creato in //p' "$tmp/init.out")
  cmp -s "$made/country.lst" "$src/data/country.lst" || fail "init did not copy the shipped country list"
  zcat "$root$p/share/man/man1/quivo.1.gz" | grep -q "QUIVO $version" || fail "man page without the version"
}

case $check in
tree)
  DESTDIR="$tmp/dest" cmake --install "$build" --prefix /usr >/dev/null
  check_tree "$tmp/dest" /usr
  ;;
make-install)
  # As a user would, after the build directory was configured for another prefix.
  unset MAKEFLAGS MFLAGS MAKELEVEL
  make -s -C "$src" install BUILD="$build" PREFIX="$tmp/first" >"$tmp/make.out" 2>&1 ||
    fail "make install PREFIX: $(cat "$tmp/make.out")"
  check_tree "" "$tmp/first"
  make -s -C "$src" install BUILD="$build" PREFIX=/opt/quivo DESTDIR="$tmp/staged" >"$tmp/make.out" 2>&1 ||
    fail "make install DESTDIR: $(cat "$tmp/make.out")"
  check_tree "$tmp/staged" /opt/quivo
  ;;
manual)
  command -v groff >/dev/null || skip "groff is not installed"
  for page in "$build/generati/man/man1/quivo.1" "$build/generati/man/it/man1/quivo.1"; do
    warnings=$(LC_ALL=C.UTF-8 groff -K utf8 -man -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$page: $warnings"
    if command -v mandoc >/dev/null; then
      warnings=$(mandoc -T lint -W warning "$page" 2>&1) || fail "$page: $warnings"
    fi
    grep -q '@' "$page" && fail "$page: a placeholder was left"
  done
  # Both pages tell of every option and command of --help.
  for word in -C --archive --help --version init export import labels pdf --mark-sent stampante XDG_DATA_HOME TERM LANG lpt1.prn cups-client; do
    for page in "$src/man/quivo.1" "$src/man/it/man1/quivo.1"; do
      sed 's/\\-/-/g' "$page" | grep -q -- "$word" || fail "$page does not mention $word"
    done
  done
  ;;
package)
  command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.out" 2>&1 ||
    { cat "$tmp/cpack.out"; exit 1; }
  deb=$(ls "$tmp"/pkg/quivo_"$version"_*.deb)
  dpkg-deb -x "$deb" "$tmp/root"
  check_tree "$tmp/root" /usr
  dpkg-deb -f "$deb" Depends | grep -q libncursesw6 || fail "Depends not computed from the binary: $(dpkg-deb -f "$deb" Depends)"
  # The PDFs embed the font and draw with cairo; lp sends them to CUPS.
  dpkg-deb -f "$deb" Depends | grep -q 'fonts-dejavu-core.*libcairo2' || fail "Depends: $(dpkg-deb -f "$deb" Depends)"
  dpkg-deb -f "$deb" Recommends | grep -qx cups-client || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
  grep -qx 'Terminal=true' "$tmp/root/usr/share/applications/quivo.desktop" || fail "desktop entry not for a terminal"
  grep -q '<component type="console-application">' "$tmp/root/usr/share/metainfo/org.quivo.Quivo.metainfo.xml" ||
    fail "metadata not of a console application"
  zcat "$tmp/root/usr/share/doc/quivo/changelog.gz" | head -n 1 | grep -q "^quivo ($version)" || fail "changelog version"
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$tmp/root/usr/share/doc/quivo/copyright" || fail "copyright is not machine-readable"
  if command -v lintian >/dev/null; then
    lintian --allow-root --fail-on error "$deb" >"$tmp/lintian.out" 2>&1 || fail "lintian: $(cat "$tmp/lintian.out")"
  else echo "lintian is not installed: not checked"; fi
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$tmp/root/usr/share/applications/quivo.desktop" >"$tmp/dfv.out" 2>&1 &&
      ! grep -q -e error -e warning "$tmp/dfv.out" || fail "desktop-file-validate: $(cat "$tmp/dfv.out")"
  else echo "desktop-file-validate is not installed: not checked"; fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$tmp/root/usr/share/metainfo/org.quivo.Quivo.metainfo.xml" >"$tmp/as.out" 2>&1 ||
      fail "appstreamcli: $(cat "$tmp/as.out")"
  else echo "appstreamcli is not installed: not checked"; fi
  ;;
*) echo "unknown check $check"; exit 2 ;;
esac
[ "$failures" -eq 0 ]
