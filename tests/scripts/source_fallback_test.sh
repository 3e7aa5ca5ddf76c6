#!/usr/bin/env bash
# The Windows build takes each library's source from apt, newest version first, falling back to an
# older one when a suite's source files are not served. Driven here against stub apt commands, so
# it needs no network and no deb-src entries.
set -euo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/build-windows
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/bin"
# apt-cache showsrc: one record per suite, in no particular order; another package's record too.
cat >"$work/bin/apt-cache" <<'STUB'
#!/usr/bin/env bash
[ "$1" = showsrc ] || exit 1
for v in $STUB_VERSIONS; do printf 'Package: %s\nVersion: %s\n\n' "$2" "$v"; done
printf 'Package: %s-extra\nVersion: 9:9\n\n' "$2"
STUB
# apt-get source -qq PKG=VERSION: fails as a 404 for the versions in STUB_MISSING.
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
[ "$1 $2" = "source -qq" ] || exit 1
echo "$3" >>"$STUB_CALLS"
version=${3#*=}
for m in $STUB_MISSING; do
  if [ "$m" = "$version" ]; then
    touch partial.dsc
    echo "E: Failed to fetch http://example.invalid/${3%%=*}_$version.dsc  404  Not Found" >&2
    exit 100
  fi
done
mkdir -p "${3%%=*}-src/debian" && echo "$version" >"${3%%=*}-src/debian/copyright"
STUB
chmod +x "$work/bin/apt-cache" "$work/bin/apt-get"

# shellcheck source=/dev/null
PATH=$work/bin:$PATH VEILMARK_DEPS_CACHE=$work/cache source "$script"
export PATH=$work/bin:$PATH STUB_CALLS=$work/calls
mkdir -p "$cache"

security=1:1.2.13.dfsg-1+deb12u1 updates=1:1.2.13.dfsg-1+deb12u0 release=1:1.2.13.dfsg-1
# name | versions apt knows | versions not served | wanted version or "error" | apt-get calls
cases=(
  "newest served|$release $security|-|$security|$security"
  "security not served|$release $security $updates|$security|$updates|$security $updates"
  "only the release served|$security $release $updates|$security $updates|$release|$security $updates $release"
  "none served|$security $release|$security $release|error|$security $release"
  "none known|-|-|error|"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name versions missing want calls <<<"$entry"
  export STUB_VERSIONS=${versions#-} STUB_MISSING=${missing#-}
  rm -rf "$cache" "$work/src" "$STUB_CALLS"
  mkdir -p "$cache" "$work/src"
  : >"$STUB_CALLS"
  got=$(cd "$work/src" && fetch_source zlib "$(chosen_version zlib)" 2>"$work/err") || got=error
  [ "$got" = "$want" ] || fail "$name: took '$got', wanted '$want' ($(cat "$work/err"))"
  expected=""
  for v in $calls; do expected+="zlib=$v "; done
  [ "$(tr '\n' ' ' <"$STUB_CALLS")" = "$expected" ] ||
    fail "$name: apt-get source calls '$(tr '\n' ' ' <"$STUB_CALLS")', wanted '$expected'"
  if [ "$want" = error ]; then
    grep -q "no source of zlib" "$work/err" || fail "$name: the error does not name the package"
    for v in $STUB_MISSING; do
      grep -qF "$v" "$work/err" || fail "$name: the error does not name $v"
    done
    continue
  fi
  # What was taken is unpacked alone: nothing a failed download left behind.
  [ "$(cd "$work/src" && ls)" = zlib-src ] || fail "$name: left behind: $(cd "$work/src" && ls)"
  [ "$(cat "$work/src/zlib-src/debian/copyright")" = "$want" ] || fail "$name: unpacked another version"
  grep -q "^source: took zlib $want" "$work/err" || fail "$name: the log does not say what was taken"
  [ "$missing" = - ] || grep -q "404" "$work/err" || fail "$name: the log does not say why"
  # The next run chooses what was built without trying the missing ones again.
  [ "$(chosen_version zlib)" = "$want" ] || fail "$name: the next run would choose $(chosen_version zlib)"
done

# Once every version was missing, a later run tries them all again rather than none.
export STUB_VERSIONS="$release $security" STUB_MISSING=""
: >"$STUB_CALLS"
printf 'zlib %s\nzlib %s\n' "$security" "$release" >"$cache/unavailable-sources"
rm -rf "$work/src" && mkdir -p "$work/src"
got=$(cd "$work/src" && fetch_source zlib "$(chosen_version zlib)" 2>/dev/null) || got=error
[ "$got" = "$security" ] || fail "all once missing: took '$got', wanted $security"

if [ $failures -eq 0 ]; then
  echo "source fallback: all cases passed"
fi
exit $((failures > 0))
