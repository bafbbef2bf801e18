#!/usr/bin/env bash
# Builds the release packages into build-package/: a .deb (library dependencies from
# dpkg-shlibdeps) and a .tar.gz that runs unpacked anywhere. Both are built without the
# developer fallback to the source tree's content, then checked with the validators.
#   scripts/package.sh [BUILD_DIR]      (default: build-package)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-package}"
jobs="${JOBS:-$(nproc)}"
"$root/scripts/install-deps.sh"
GENERATOR=()
command -v ninja >/dev/null && GENERATOR=(-G Ninja)

echo "package: configuring a release build in $build"
cmake -S "$root" -B "$build" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=Release -DBRICK_DEV_CONTENT=OFF \
  -DBRICK_TESTS=OFF -DBRICK_BENCH=OFF -DBRICK_SANITIZE=OFF >/dev/null
echo "package: building brick-isles with $jobs jobs"
cmake --build "$build" -j "$jobs" --target brick-isles
echo "package: making the .deb and the .tar.gz"
(cd "$build" && cpack -G "DEB;TGZ" >cpack.log) || { cat "$build/cpack.log"; exit 1; }

deb=$(ls "$build"/brick-isles_*.deb)
tgz=$(ls "$build"/brick-isles-*.tar.gz)
echo "package: checking the desktop entry and the AppStream metainfo"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dpkg-deb -x "$deb" "$stage"
desktop-file-validate "$stage/usr/share/applications/org.brickisles.BrickIsles.desktop"
appstreamcli validate --no-net "$stage/usr/share/metainfo/org.brickisles.BrickIsles.metainfo.xml"
echo "package: depends: $(dpkg-deb -f "$deb" Depends)"
echo "package: wrote $deb"
echo "package: wrote $tgz"
