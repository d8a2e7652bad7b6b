#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# Checks on the Debian package, one per call, as CTest runs them:
#   package_test.sh build      <out> <build dir>   packs the build and unpacks it into <out>/root
#   package_test.sh contents   <out> <version>     files, stripped programs, control fields
#   package_test.sh desktop    <out>               the desktop entry
#   package_test.sh appstream  <out> <version>     the software-centre data
#   package_test.sh lintian    <out>               Debian's package checks, no errors
#   package_test.sh installed  <out> <version> <close driver plugin dir>
#                                                  the unpacked programs run, and the window opens and closes
# A missing tool skips the check with exit status 77, saying which.
set -euo pipefail
check=$1
out=$2
root="$out/root"

Need() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (tools/test.sh installs it)"
            exit 77
        fi
    done
}

Fail() {
    echo "FAIL: $*" >&2
    exit 1
}

Deb() {
    local debs=("$out"/corvanel_*.deb)
    [ -f "${debs[0]}" ] || Fail "no package in $out; package.build makes it"
    echo "${debs[0]}"
}

case "$check" in
build)
    Need cpack dpkg-deb dpkg-shlibdeps
    rm -rf "$out"
    mkdir -p "$out"
    cpack --config "$3/CPackConfig.cmake" -G DEB -B "$out"
    rm -rf "$out/_CPack_Packages"
    dpkg-deb -x "$(Deb)" "$root"
    ;;
contents)
    Need dpkg-deb file
    deb=$(Deb)
    [ "$(basename "$deb")" = "corvanel_$3_$(dpkg --print-architecture).deb" ] || Fail "file name $(basename "$deb")"
    for path in usr/bin/corvanel usr/share/man/man1/corvanel.1.gz \
                usr/share/applications/io.github.corvanel.Corvanel.desktop \
                usr/share/metainfo/io.github.corvanel.Corvanel.metainfo.xml \
                usr/share/icons/hicolor/32x32/apps/io.github.corvanel.Corvanel.png \
                usr/share/icons/hicolor/scalable/apps/io.github.corvanel.Corvanel.svg \
                usr/share/doc/corvanel/copyright usr/share/doc/corvanel/changelog.gz; do
        [ -f "$root/$path" ] || Fail "$path is missing"
    done
    # Every man page compressed, every program stripped.
    if find "$root/usr/share/man" -type f ! -name '*.gz' | grep .; then Fail "uncompressed man pages"; fi
    for program in "$root"/usr/bin/*; do
        description=$(file -b "$program")
        [[ "$description" == *ELF* && "$description" == *", stripped"* ]] || Fail "$program: $description"
    done
    [ "$(dpkg-deb -f "$deb" Version)" = "$3" ] || Fail "Version $(dpkg-deb -f "$deb" Version)"
    depends=$(dpkg-deb -f "$deb" Depends)
    [[ "$depends" == *libqt6widgets6* && "$depends" == *libc6* ]] || Fail "Depends: $depends"
    [ "$(dpkg-deb -f "$deb" Recommends)" = fonts-ipafont-gothic ] || Fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
    echo "Depends: $depends"
    ;;
desktop)
    Need desktop-file-validate
    entry="$root/usr/share/applications/io.github.corvanel.Corvanel.desktop"
    # Its warnings count too: a menu shows what the entry says.
    findings=$(desktop-file-validate "$entry" 2>&1) || Fail "$findings"
    [ -z "$findings" ] || Fail "$findings"
    # The icon is found by name in the hicolor theme; the window's X11 class
    # is the program's name.
    icon=$(sed -n 's/^Icon=//p' "$entry")
    ls "$root"/usr/share/icons/hicolor/*/apps/"$icon".* >/dev/null || Fail "no icon named $icon"
    wmClass=$(sed -n 's/^StartupWMClass=//p' "$entry")
    [ "$wmClass" = "$(env -u LD_LIBRARY_PATH "$root/usr/bin/corvanel" --version | cut -d' ' -f1)" ] \
        || Fail "StartupWMClass $wmClass is not the window's class"
    ;;
appstream)
    Need appstreamcli
    metainfo="$root/usr/share/metainfo/io.github.corvanel.Corvanel.metainfo.xml"
    appstreamcli validate --no-net "$metainfo"
    grep -q "<release version=\"$3\" date=\"[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\"" "$metainfo" || Fail "no release $3"
    launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
    [ -f "$root/usr/share/applications/$launchable" ] || Fail "launchable $launchable is not installed"
    ;;
lintian)
    Need lintian
    # Errors and warnings fail, but for the warnings accepted here, each with
    # its reason in the README. Notes (I:, P:) are shown, not judged.
    acceptedWarnings=()
    suppress=()
    [ ${#acceptedWarnings[@]} -eq 0 ] || suppress=(--suppress-tags "$(IFS=,; echo "${acceptedWarnings[*]}")")
    lintian --fail-on error,warning --display-level ">=pedantic" ${suppress[@]+"${suppress[@]}"} "$(Deb)" 2>&1
    ;;
installed)
    version=$3
    plugins=$4
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    export XDG_RUNTIME_DIR="$scratch"
    unset LD_LIBRARY_PATH
    for program in corvanel corvanel-cli; do
        [ -e "$root/usr/bin/$program" ] || continue
        actual=$("$root/usr/bin/$program" --version)
        [[ "$actual" == *" $version" ]] || Fail "$program --version says: $actual"
        echo "$program --version: $actual"
    done
    # The driver closes the window once it is up; a window that never shows,
    # or a program that goes on after its window closed, fails.
    QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=corvanelclosedriver:idle \
        timeout 60 "$root/usr/bin/corvanel" || Fail "the installed window did not open and close cleanly (status $?)"
    echo "the installed window opened and closed"
    ;;
*)
    Fail "unknown check $check"
    ;;
esac
