#!/usr/bin/env bash
# installcheck.sh BUILD_DIR VERSION SOURCE_DIR
#
# Installs the build into a staging folder and checks what a user gets: exactly the expected
# files, a valid desktop entry and AppStream data that name each other and the icon, the icon at
# every size, a manual page that man reads without a warning, a bash completion that
# bash-completion loads and that completes, and a program that answers
# --version without a display with Qt Core alone and runs its commands from its private folder,
# which load the credential module from there.
# Then builds the Debian package the Debian way from SOURCE_DIR (scripts/build-package.sh) and
# checks it: lintian finds no error and no warning, every program in it is hardened, it depends on
# the libraries it links and recommends a credential store and the Wayland plugin, it holds the
# installed files and Debian's own documents, and the smoke test of debian/tests passes on its
# files. The version of project(), the AppStream data and debian/changelog must agree. Prints the
# installed files and the package's lintian notes. Any failed step fails the test.
set -euo pipefail
build=$1
version=$2
source_dir=$3
id=com.veltrano.Helper

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Runs a step quietly and shows its output only when it fails.
step() {
    local what=$1
    shift
    "$@" >"$work/step.log" 2>&1 || {
        cat "$work/step.log" >&2
        fail "$what"
    }
}
# The program must not need a display to answer.
without_display() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"
}

stage="$work/stage"
step "cmake --install into a staging folder" env DESTDIR="$stage" cmake --install "$build" --prefix /usr
installed=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
echo "Installed files:"
sed 's|^|  /|' <<<"$installed"

icons=usr/share/icons/hicolor
expected=$({
    echo usr/bin/veltrano-helper
    echo usr/libexec/veltrano-helper/commands
    echo usr/libexec/veltrano-helper/credentials.so
    echo usr/libexec/veltrano-helper/window
    echo "usr/share/applications/$id.desktop"
    echo "usr/share/metainfo/$id.metainfo.xml"
    echo "$icons/scalable/apps/$id.svg"
    echo usr/share/man/man1/veltrano-helper.1
    echo usr/share/bash-completion/completions/veltrano-helper
    echo usr/share/zsh/vendor-completions/_veltrano-helper
    echo usr/share/fish/vendor_completions.d/veltrano-helper.fish
    for size in 16 24 32 48 64 128 256; do echo "$icons/${size}x$size/apps/$id.png"; done
} | sort)
[ "$installed" = "$expected" ] ||
    fail "installed files differ from the expected ones: $(diff <(echo "$expected") <(echo "$installed"))"

desktop="$stage/usr/share/applications/$id.desktop"
metainfo="$stage/usr/share/metainfo/$id.metainfo.xml"
step "desktop-file-validate" desktop-file-validate "$desktop"
step "appstreamcli validate" appstreamcli validate --no-net "$metainfo"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the AppStream data does not launch $id.desktop"
newest_release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1)
[ "$newest_release" = "<release version=\"$version\"" ] ||
    fail "the newest release in the AppStream data is not $version: $newest_release"
for size in 16 24 32 48 64 128 256; do
    file "$stage/$icons/${size}x$size/apps/$id.png" | grep -q "PNG image data, $size x $size," ||
        fail "the ${size}x$size icon is not a $size x $size PNG"
done

# The front program answers --help and --version with Qt Core alone, and the commands' executable
# links no GUI library.
needed() {
    readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
}
unexpected=$(needed "$stage/usr/bin/veltrano-helper" |
    grep -Ev '^(libQt6Core|libstdc\+\+|libgcc_s|libc|libm)\.so\.[0-9]+$' || true)
[ -z "$unexpected" ] || fail "the front program links more than Qt Core: $unexpected"
gui=$(needed "$stage/usr/libexec/veltrano-helper/commands" |
    grep -E '^lib(Qt6Gui|Qt6Widgets|Qt6Svg|OpenGL|GLX|EGL|xcb|X11)' || true)
[ -z "$gui" ] || fail "the commands link GUI libraries: $gui"
# The credential store comes with its module, which the commands load only when they need it.
store=$(needed "$stage/usr/libexec/veltrano-helper/commands" |
    grep -E '^lib(qt6keychain|Qt6DBus|sqlite3)' || true)
[ -z "$store" ] || fail "the commands link the credential store's libraries: $store"

answer=$(without_display "$stage/usr/bin/veltrano-helper" --version) ||
    fail "the installed program does not answer --version"
[ "$answer" = "Veltrano Helper $version" ] || fail "--version answers \"$answer\""
# The staged front finds the staged commands, which refuse an empty password input with status 2.
status=0
without_display "$stage/usr/bin/veltrano-helper" list --user u --password-stdin </dev/null \
    >/dev/null 2>"$work/list.err" || status=$?
[ "$status" -eq 2 ] && grep -q "password" "$work/list.err" ||
    fail "the installed list command did not run (status $status): $(cat "$work/list.err")"
# ... and load the staged credential module for what is remembered: here nothing, in a new home.
status=0
mkdir "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    without_display "$stage/usr/bin/veltrano-helper" list </dev/null >/dev/null 2>"$work/list.err" ||
    status=$?
[ "$status" -eq 1 ] && grep -q "No user name is remembered" "$work/list.err" ||
    fail "the installed commands did not read what is remembered (status $status): $(cat "$work/list.err")"

man_warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$stage/usr/share/man/man1/veltrano-helper.1" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "man warns about the manual page: $man_warnings"
step "the staged bash completion" \
    bash "$source_dir/tests/packaging/bashcompletion_test.sh" "$stage/usr/share/bash-completion/completions" \
    "$stage/usr/bin/veltrano-helper"
changelog_version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
    fail "debian/changelog is at $changelog_version, project() at $version"

step "scripts/build-package.sh" bash "$source_dir/scripts/build-package.sh" "$work/package"
package=$(find "$work/package" -maxdepth 1 -name "veltrano-helper_${version}_*.deb")
[ -n "$package" ] || fail "dpkg-buildpackage made no veltrano-helper_${version}_*.deb"
echo "Package $(basename "$package"):"
dpkg-deb --field "$package" Package Version Depends Recommends | sed 's|^|  |'
lintian --fail-on error,warning --display-info --display-experimental --pedantic "$package" \
    >"$work/lintian.log" 2>&1 || {
    cat "$work/lintian.log" >&2
    fail "lintian found errors or warnings"
}
echo "lintian notes:"
sed 's|^|  |' "$work/lintian.log"

depends=$(dpkg-deb --field "$package" Depends)
for library in libqt6widgets6 libqt6network6 libqt6svg6 libqt6keychain1 libsqlite3-0; do
    grep -q "\b$library\b" <<<"$depends" || fail "the package does not depend on $library"
done
recommends=$(dpkg-deb --field "$package" Recommends)
for recommended in gnome-keyring qt6-wayland qt6-translations-l10n fonts-liberation; do
    grep -q "\b$recommended\b" <<<"$recommends" || fail "the package does not recommend $recommended"
done
packaged=$(dpkg-deb --fsys-tarfile "$package" | tar -t | grep -v '/$' | sed 's|^\./||' | sort)
expected_packaged=$({
    sed 's|^usr/share/man/.*|&.gz|' <<<"$installed"
    echo usr/share/doc/veltrano-helper/changelog.gz
    echo usr/share/doc/veltrano-helper/copyright
} | sort)
[ "$packaged" = "$expected_packaged" ] ||
    fail "the package holds other files than expected: $(diff <(echo "$expected_packaged") <(echo "$packaged"))"

root="$work/root"
dpkg-deb -x "$package" "$root"
while IFS= read -r program; do
    step "hardening-check ${program#"$root"}" hardening-check --nocfprotection "$program"
done < <(find "$root" -type f -exec sh -c 'file -b "$1" | grep -q "^ELF"' sh {} \; -print)
step "debian/tests/smoke on the package's files" \
    env PATH="$root/usr/bin:$PATH" sh "$source_dir/debian/tests/smoke"
echo "install and package: all checks passed"
