#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks Tolvenar as a user gets it: validates the desktop entry and the
# metainfo, builds the Debian package, checks it with lintian, unpacks it
# into a throw-away root and plays it from there (the music found relative
# to the program); then builds the game as ./run.sh does, in a tree of its
# own, installs that into a temporary prefix and uninstalls it again, and
# checks that an install that fails leaves nothing, or what the uninstall
# target takes back.
#
# usage: run.sh BUILD_DIR VERSION
set -euo pipefail

build=$1
version=$2
root=$(realpath "$(dirname "$0")/../..")
work=$(mktemp -d /tmp/tolvenar-packaging.XXXXXX)
game_pid=""

# The package and the install below are installs from the build tree too:
# keep the record of the developer's own last install for its uninstall.
mkdir "$work/kept"
for f in install_manifest.txt install_folders.cmake; do
  [ -f "$build/$f" ] && cp -p "$build/$f" "$work/kept/"
done
cleanup() {
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null || true
  rm -f "$build/install_manifest.txt" "$build/install_folders.cmake"
  cp -p "$work/kept/"* "$build/" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

app=io.github.tolvenar.tolvenar
# Everything installed, relative to the prefix, from build folder $1 (BUILD_DIR).
expected_files() {
  cat <<LIST
bin/tolvenar
bin/tolvenar-headless
share/applications/$app.desktop
share/doc/tolvenar/README.md
share/doc/tolvenar/changelog.gz
share/doc/tolvenar/copyright
share/icons/hicolor/128x128/apps/$app.png
share/icons/hicolor/16x16/apps/$app.png
share/icons/hicolor/24x24/apps/$app.png
share/icons/hicolor/256x256/apps/$app.png
share/icons/hicolor/32x32/apps/$app.png
share/icons/hicolor/48x48/apps/$app.png
share/icons/hicolor/64x64/apps/$app.png
share/icons/hicolor/scalable/apps/$app.svg
share/man/man6/tolvenar-headless.6.gz
share/man/man6/tolvenar.6.gz
share/metainfo/$app.metainfo.xml
share/tolvenar/BGM.mid
LIST
  # The music's rendering, when the build machine had the tools to make it.
  [ -f "${1:-$build}/platform/sdl/BGM.ogg" ] && echo share/tolvenar/BGM.ogg
  # The board's HTTP module, when the build has the board.
  [ -f "${1:-$build}/platform/sdl/tolvenar-http.so" ] && echo libexec/tolvenar/tolvenar-http.so
  return 0
}
files_under() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort); }

# ---- the Debian package ----
step "building the package"
cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$work/deb/tolvenar_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/deb")"
dpkg-deb -I "$deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tolvenar ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version $(field Version), project $version"
[ "$(field Section)" = games ] || fail "section $(field Section)"
# dpkg-shlibdeps worked out the libraries; the font is ours to name.
for dep in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libfontconfig1 libfreetype6 fonts-unfonts-core; do
  field Depends | grep -q "\b$dep\b" || fail "Depends lacks $dep: $(field Depends)"
done
field Recommends | grep -q timgm6mb-soundfont || fail "Recommends lacks the soundfont: $(field Recommends)"

step "lintian"
# Errors and warnings fail; what it says for information is shown.
lintian --fail-on error,warning --info --pedantic "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian"; }
grep -v 'running with root privileges' "$work/lintian.log" || true

step "unpacking it into a throw-away root"
dpkg -x "$deb" "$work/root"
# Debian keeps games' programs in /usr/games.
LC_ALL=C diff -u <(expected_files | sed 's|^bin/|games/|; s|^|usr/|' | LC_ALL=C sort) <(files_under "$work/root") ||
  fail "the package's files differ from the list above"

step "the copyright file and the changelog"
doc=$work/root/usr/share/doc/tolvenar
# Debian's machine-readable format: a header, Files paragraphs with their
# copyright and licence, and a paragraph of its own for every licence they
# name without its text.
python3 - "$doc/copyright" <<'CHECK' || fail "the copyright file"
import re, sys
paragraphs = [p for p in open(sys.argv[1], encoding='utf-8').read().split('\n\n') if p.strip()]
def fields(p):
    out, name = {}, None
    for line in p.split('\n'):
        if line.startswith((' ', '\t')):
            out[name] += '\n' + line
        else:
            name, _, value = line.partition(':')
            out[name] = value.strip()
    return out
head, *rest = map(fields, paragraphs)
problems = []
if head.get('Format') != 'https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/':
    problems.append('the first paragraph has no Format line')
texts = {f['License'] for f in rest if 'Files' not in f and '\n' in f.get('License', '')}
for f in rest:
    if 'Files' not in f:
        continue
    if 'Copyright' not in f or 'License' not in f:
        problems.append(f"Files: {f['Files']}: no Copyright or License")
        continue
    names = re.split(r' (?:and|or) ', f['License'].split('\n')[0])
    problems += [f"Files: {f['Files']}: no paragraph with the text of {n}" for n in names if n not in {t.split('\n')[0] for t in texts}]
for p in problems:
    print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
CHECK
[ "$(zcat "$doc/changelog.gz" | head -1)" = "tolvenar ($version) unstable; urgency=medium" ] ||
  fail "the changelog's newest entry is not $version: $(zcat "$doc/changelog.gz" | head -1)"

step "validating the desktop entry and the metainfo as shipped"
desktop=$work/root/usr/share/applications/$app.desktop
metainfo=$work/root/usr/share/metainfo/$app.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$work/root/usr/share/icons/hicolor/256x256/apps/$icon.png" ] || fail "no icon named $icon"
grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $app.desktop"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the newest release in the metainfo is $newest, the project is $version"
for page in tolvenar tolvenar-headless; do
  warnings=$(man --warnings -E UTF-8 -l "$work/root/usr/share/man/man6/$page.6.gz" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "$page.6: $warnings"
done

step "running the unpacked programs"
bin=$work/root/usr/games
[ "$("$bin/tolvenar" --version)" = "tolvenar $version" ] || fail "--version says $("$bin/tolvenar" --version)"
data=$(realpath "$work/root/usr/share/tolvenar")
"$bin/tolvenar" --help | grep -qx "    $data" || fail "--help does not name $data"

# The game from the unpacked tree, run elsewhere, with no window to show and
# its sound written to a file: the music must be found and heard. Nothing is
# fired, so any sound at all is the music.
mkdir "$work/elsewhere" "$work/data"
(cd "$work/elsewhere" &&
  exec env XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$work/sound.raw" "$bin/tolvenar" 2>"$work/game.err") &
game_pid=$!
# Waited for until heard (a loaded machine may take seconds to start the
# game and its music), not for a fixed stretch of the track.
sound_heard() {
  local size
  size=$(stat -c %s "$work/sound.raw" 2>/dev/null || echo 0)
  [ "$size" -gt 0 ] && ! cmp -s -n "$size" "$work/sound.raw" /dev/zero
}
for _ in $(seq 300); do
  sound_heard && break
  sleep 0.1
done
kill -TERM "$game_pid"
rc=0
wait "$game_pid" || rc=$?
game_pid=""
cat "$work/game.err" >&2
[ "$rc" -eq 0 ] || fail "the unpacked game exited with $rc"
! grep -q "no music" "$work/game.err" || fail "the unpacked game found no music"
sound_heard || fail "the unpacked game played nothing in 30 s"

# A game to its end with the unpacked driver: one war machine destroyed, then
# twenty let through, the notice closed and the score kept.
"$bin/tolvenar-headless" --seed 7 --data-dir "$work/data" >"$work/headless.out" <<'SCRIPT'
press enter
tap left
press up
tick 40
release up
tick 124
tap space
tick 8000
tap enter
state
close
SCRIPT
tail -1 "$work/headless.out" | grep -q '"running":false,"gameOverShown":true,"score":200,"highScore":200,"life":0,' ||
  fail "the unpacked driver did not reach the game over: $(tail -c 400 "$work/headless.out")"
grep -qx 'Score=200' "$work/data/HighScore.ini" || fail "the score was not saved: $(cat "$work/data/HighScore.ini")"

# ---- cmake --install from a tree that ./run.sh built ----
# ./run.sh in a tree of its own (the sources linked in): tests off, and only
# what it builds.
step "building as ./run.sh does"
src=$work/src
mkdir "$src"
for entry in "$root"/*; do
  case $(basename "$entry") in build*) continue ;; esac
  ln -s "$entry" "$src/"
done
(cd "$src" && ./run.sh --version) >"$work/run.log" 2>&1 ||
  { tail -20 "$work/run.log" >&2; fail "./run.sh failed"; }
[ "$(tail -1 "$work/run.log")" = "tolvenar $version" ] || fail "./run.sh --version ended with: $(tail -1 "$work/run.log")"
ran=$src/build
installs() { cmake --install "$ran" --prefix "$1" >"$work/install.log" 2>&1; }
uninstall() {
  cmake --build "$ran" --target uninstall >"$work/uninstall.log" 2>&1 ||
    { cat "$work/uninstall.log" >&2; fail "the uninstall target failed"; }
}
left_in() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' '); }

step "installing that tree into a temporary prefix and uninstalling"
prefix=$work/prefix
# A folder that was there before, with somebody else's file: both stay.
mkdir -p "$prefix/share/applications"
touch "$prefix/share/applications/other.desktop"
installs "$prefix" || { cat "$work/install.log" >&2; fail "installing from the ./run.sh tree failed"; }
LC_ALL=C diff -u <( (expected_files "$ran"; echo share/applications/other.desktop) | LC_ALL=C sort) <(files_under "$prefix") ||
  fail "the installed files differ from the list above"
[ "$("$prefix/bin/tolvenar" --version)" = "tolvenar $version" ] || fail "the installed game does not start"
echo "state" | "$prefix/bin/tolvenar-headless" --seed 1 | grep -q '"running":false' || fail "the installed driver does not play"
uninstall
[ "$(left_in "$prefix")" = "./share ./share/applications ./share/applications/other.desktop " ] ||
  fail "after uninstalling, left in the prefix: $(left_in "$prefix")"

# A built file missing: the install stops before it puts anything down, and
# says what to build.
step "an install with a program not built"
mv "$ran/platform/headless/tolvenar-headless" "$work/headless.kept"
if installs "$work/unbuilt"; then fail "the install went on without tolvenar-headless"; fi
mv "$work/headless.kept" "$ran/platform/headless/tolvenar-headless"
grep -q "Nothing was installed: the build has not made" "$work/install.log" &&
  grep -q "platform/headless/tolvenar-headless" "$work/install.log" &&
  grep -q "cmake --build $ran" "$work/install.log" ||
  { cat "$work/install.log" >&2; fail "the failed install did not say what to build"; }
[ ! -e "$work/unbuilt" ] || fail "the failed install left: $(left_in "$work/unbuilt")"

# A file where a folder belongs, found halfway: what was put down before it
# is in the manifest, and the uninstall target takes it back.
step "an install that fails halfway, undone"
mkdir -p "$work/blocked/share"
touch "$work/blocked/share/man"
if installs "$work/blocked"; then fail "the install went on through a file in the way"; fi
[ -n "$(find "$work/blocked" -type f ! -path "$work/blocked/share/man")" ] ||
  fail "the install failed before it put anything down: no halfway failure tested"
uninstall
[ "$(left_in "$work/blocked")" = "./share ./share/man " ] ||
  fail "after the failed install and uninstalling, left: $(left_in "$work/blocked")"

echo "packaging: all checks passed"
