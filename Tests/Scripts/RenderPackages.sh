# The packages that scripts/render.sh has installed hold no cross compiler, no
# Wine, no clang and no test reader; those that scripts/test.sh has installed
# hold them all. Usage: RenderPackages.sh SOURCE_DIR
set -euo pipefail
cd "$1"
lists="$(sed -n 's|^scripts/deps.sh \(.*\)$|\1|p' scripts/render.sh)"
[ -n "$lists" ] || { echo "render.sh names no package lists" >&2; exit 1; }
# shellcheck disable=SC2086
render="$(bash scripts/deps.sh --print $lists)"
everything="$(bash scripts/deps.sh --print)"
status=0
for unwanted in wine wine64 g++-mingw-w64-x86-64 mingw-w64-tools clang sox ffmpeg; do
  if grep -qx "$unwanted" <<<"$render"; then
    echo "render.sh installs $unwanted" >&2
    status=1
  fi
  if ! grep -qx "$unwanted" <<<"$everything"; then
    echo "test.sh does not install $unwanted" >&2
    status=1
  fi
done
for needed in cmake g++ libsndfile1-dev libcairo2-dev libcli11-dev fonts-dejavu-core; do
  grep -qx "$needed" <<<"$render" || { echo "render.sh does not install $needed" >&2; status=1; }
done
exit "$status"
