#!/usr/bin/env bash
# The installed game: install the build into a temporary prefix, move the prefix somewhere else,
# and play one level with the moved executable from an unrelated folder, with the source tree's
# content out of reach (--no-dev-content). Also checks --paths, the error when the content is
# gone, and the desktop entry and AppStream metainfo with their validators.
# Usage: installed-game.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "installed-game: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" || { cat "$scratch/install.log"; fail "install failed"; }
mv "$scratch/prefix" "$scratch/moved"
game="$scratch/moved/bin/brick-isles"
mkdir -p "$scratch/elsewhere"
cd "$scratch/elsewhere"
unset BRICK_ISLES_CONTENT

[ -x "$game" ] || fail "no executable at bin/brick-isles"
for f in share/applications/org.brickisles.BrickIsles.desktop share/metainfo/org.brickisles.BrickIsles.metainfo.xml \
         share/icons/hicolor/scalable/apps/brick-isles.svg share/icons/hicolor/256x256/apps/brick-isles.png \
         share/brick-isles/content/build.json; do
  [ -f "$scratch/moved/$f" ] || fail "missing $f"
done

paths=$("$game" --paths --no-dev-content --profile "$scratch/profile")
expected=$(printf 'content: %s\nprofile: %s' "$scratch/moved/share/brick-isles/content" "$scratch/profile")
[ "$paths" = "$expected" ] || fail "--paths printed '$paths', expected '$expected'"

out=$(SDL_AUDIODRIVER=dummy "$game" --headless --levels 1 --no-dev-content --profile "$scratch/profile" 2>&1) ||
  { echo "$out"; fail "the moved game did not finish"; }
grep -q "1 levels played, 1 won" <<<"$out" || { echo "$out"; fail "the level was not won"; }
grep -q " 0 errors logged" <<<"$out" || { echo "$out"; fail "errors were logged"; }

# Without its content the game names every folder it tried and stops with 1.
rm -rf "$scratch/moved/share/brick-isles"
set +e
err=$("$game" --headless --levels 1 --no-dev-content --profile "$scratch/profile" 2>&1)
rc=$?
set -e
[ $rc -eq 1 ] || fail "exit code $rc without content, expected 1"
grep -q "no game content found: tried $scratch/moved/share/brick-isles/content (installed data: no such folder); $scratch/moved/bin/content (beside the executable: no such folder)" <<<"$err" ||
  fail "unexpected error without content: $err"

desktop-file-validate "$scratch/moved/share/applications/org.brickisles.BrickIsles.desktop"
appstreamcli validate --no-net --pedantic "$scratch/moved/share/metainfo/org.brickisles.BrickIsles.metainfo.xml" >"$scratch/as.log" 2>&1 ||
  { cat "$scratch/as.log"; fail "the AppStream metainfo does not validate"; }
echo "installed-game: ok"
