#!/usr/bin/env bash
# Installs a build into a scratch prefix and packs it as a .deb, and checks that both hold
# the programs, the desktop entry, the pool types, the icons, the software-centre entry,
# the manual pages and the copyright and changelog, that these pass their tools' checks
# (lintian's for the package), and that the programs run.
# Usage: install_test.sh BUILD_FOLDER DESKTOP_ID VERSION
set -euo pipefail
build=$1
id=$2
version=$3

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A missing tool fails the test rather than skipping a check: tools/install-deps.sh
# installs every one of them.
missing=0
for tool in cmake:cmake cpack:cmake desktop-file-validate:desktop-file-utils \
    appstreamcli:appstream update-mime-database:shared-mime-info man:man-db \
    dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev lintian:lintian; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        echo "FAIL: ${tool%%:*} is missing; install the Debian package ${tool#*:}" >&2
        missing=1
    fi
done
[ "$missing" -eq 0 ] || exit 1

scratch=$(mktemp -d "${TMPDIR:-/tmp}/qc-install-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The sanitizer build's programs end through exit() after --help or --version, with Qt's
# objects still alive.
export ASAN_OPTIONS=detect_leaks=0

# Everything an installation holds, under ROOT (the prefix, or usr in the package).
check_tree() {
    local root=$1 where=$2 file
    for file in bin/quorumcraft bin/quorumcraft-cli \
        "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
        "share/mime/packages/$id.xml" "share/icons/hicolor/scalable/apps/$id.svg" \
        share/man/man1/quorumcraft.1.gz share/man/man1/quorumcraft-cli.1.gz \
        share/doc/quorumcraft/copyright share/doc/quorumcraft/changelog.gz; do
        [ -f "$root/$file" ] || fail "$where: $file is missing"
    done
    for file in bin/quorumcraft bin/quorumcraft-cli libexec/quorumcraft/quorumcraft-chart; do
        [ -x "$root/$file" ] || fail "$where: $file cannot be run"
    done
    local size width
    for size in 48 128 256; do
        file="share/icons/hicolor/${size}x${size}/apps/$id.png"
        if [ -f "$root/$file" ]; then
            # A PNG's width is the big-endian number at bytes 16 to 19.
            width=$(od -An -j16 -N4 -tu1 "$root/$file" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
            [ "$width" = "$size" ] || fail "$where: $file is $width pixels wide"
        else
            fail "$where: $file is missing"
        fi
    done
}

# The version line a program prints, which must be NAME VERSION.
check_version() {
    local program=$1 expected=$2 printed
    if printed=$(QT_QPA_PLATFORM=offscreen "$program" --version 2>&1); then
        [ "$printed" = "$expected" ] || fail "$program --version printed \"$printed\""
    else
        fail "$program --version failed: $printed"
    fi
}

echo "== install into a scratch prefix"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
check_tree "$prefix" "prefix"

echo "== desktop entry"
if ! out=$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1) || [ -n "$out" ]; then
    fail "desktop-file-validate: $out"
fi
grep -qx "Exec=quorumcraft %f" "$prefix/share/applications/$id.desktop" ||
    fail "the desktop entry does not start quorumcraft with the file"
grep -qx "MimeType=application/x-quorumcraft-pool;application/x-concordworks-pool;" \
    "$prefix/share/applications/$id.desktop" || fail "the desktop entry lacks the pool types"

echo "== software-centre entry"
out=$(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $out"

echo "== pool types"
if update-mime-database "$prefix/share/mime" >/dev/null 2>"$scratch/mime.err"; then
    grep -qx '50:application/x-quorumcraft-pool:\*\.qcp' "$prefix/share/mime/globs2" ||
        fail "globs2 does not give *.qcp the pool type"
    grep -qx '50:application/x-concordworks-pool:\*\.cwp' "$prefix/share/mime/globs2" ||
        fail "globs2 does not give *.cwp the sibling pool type"
    grep -qx '50:application/x-quorumcraft-teams:\*\.qct' "$prefix/share/mime/globs2" ||
        fail "globs2 does not give *.qct the team set type"
    ! grep -q quorumcraft "$prefix/share/mime/magic" 2>/dev/null ||
        fail "a pool has no signature, yet the types claim one"
else
    fail "update-mime-database: $(cat "$scratch/mime.err")"
fi

echo "== manual pages"
for page in quorumcraft quorumcraft-cli; do
    if LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" \
        >"$scratch/$page.txt" 2>"$scratch/$page.err"; then
        [ ! -s "$scratch/$page.err" ] || fail "$page.1 renders with warnings: $(cat "$scratch/$page.err")"
        grep -q "^NAME" "$scratch/$page.txt" || fail "$page.1 renders without its NAME"
    else
        fail "$page.1 does not render: $(cat "$scratch/$page.err")"
    fi
done
for command in recommend simulate export-pool graft import; do
    grep -q "^       $command" "$scratch/quorumcraft-cli.txt" ||
        fail "quorumcraft-cli.1 does not describe $command"
done

echo "== installed programs"
check_version "$prefix/bin/quorumcraft-cli" "quorumcraft-cli $version"
check_version "$prefix/bin/quorumcraft" "Quorumcraft $version"
QT_QPA_PLATFORM=offscreen "$prefix/bin/quorumcraft" --help | grep -q "pool" ||
    fail "quorumcraft --help does not tell of the pool"

# The tool links no Qt library; it draws --chart with the drawing program installed
# with it, found beside itself whatever the working folder, without a display.
corpus="$(dirname "$0")/../../fuzz/corpus"
check_chart() {
    local tool=$1 where=$2 work
    if ldd "$tool" | grep -q libQt; then
        fail "$where: quorumcraft-cli links Qt: $(ldd "$tool" | grep libQt | tr -d '\t')"
    fi
    work=$(mktemp -d "$scratch/chart.XXXXXX")
    cp "$corpus/pool/three-profiles.qcp" "$work/Staff.qcp"
    cp "$corpus/attributes/default-set.qca" "$work/Staff.qca"
    if (cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$tool" simulate \
        "$work/Staff.qcp" --seed 1 --chart "$work/Gains.svg" >/dev/null 2>"$work/err"); then
        head -c 5 "$work/Gains.svg" | grep -q "<?xml" || fail "$where: the chart is no SVG picture"
    else
        fail "$where: simulate --chart failed: $(cat "$work/err")"
    fi
}
check_chart "$prefix/bin/quorumcraft-cli" "prefix"

echo "== Debian package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; exit 1; }
deb="$scratch/deb/quorumcraft_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
    fail "cpack made no $(basename "$deb"): $(ls "$scratch/deb")"
    exit 1
fi
[ "$(dpkg-deb -f "$deb" Package)" = quorumcraft ] || fail "the package is not named quorumcraft"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "the package names no maintainer"
[ -n "$(dpkg-deb -f "$deb" Section)" ] || fail "the package names no section"
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" ||
    fail "the package's dependencies lack Qt: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -x "$deb" "$scratch/root"
check_tree "$scratch/root/usr" "package"
check_version "$scratch/root/usr/bin/quorumcraft-cli" "quorumcraft-cli $version"
check_chart "$scratch/root/usr/bin/quorumcraft-cli" "package"

echo "== lintian"
# Errors and warnings fail the test; what lintian only notes (I:, N:, P:) does not. With
# --fail-on none, a status other than 0 means that lintian could not check the package.
if ! lintian --fail-on none --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1; then
    fail "lintian could not check the package: $(cat "$scratch/lintian.log")"
elif grep -E '^(E|W): ' "$scratch/lintian.log" >"$scratch/lintian.bad"; then
    fail "lintian finds fault with the package:
$(cat "$scratch/lintian.bad")"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all install checks passed"
