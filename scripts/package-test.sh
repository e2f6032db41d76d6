#!/usr/bin/env bash
# Builds the Debian packages as a distribution would (Debian's hardening flags, CPack's DEB
# generator), checks them with lintian, installs netlocus and netlocus-scan each alone with the
# netlocus-common they share, then all of them together with apt-get, checks that installing them
# opens no port in the firewall, starts the installed program from its launcher inside a private
# test network with a simulated device beside it, checks that the device is listed, checks that
# netlocus-scan depends on no Qt or desktop package and finds the device from the terminal, and
# removes the packages again. The Windows zip and installer are scripts/package-windows.sh's.
#
#   scripts/package-test.sh [BUILD_DIR]      (default: build/package)
#
# Needs root, and changes the machine: it installs the packages netlocus, netlocus-devsim,
# netlocus-scan and netlocus-common system-wide for the length of the run (a CI machine is
# disposable). Packages of the same names installed before the run are removed by it as well.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build/package"}
cd "$root"
# Absolute, for apt-get to take the packages for files.
build=$(realpath -m "$build")

me=package-test.sh
. "$root/scripts/lib/common.sh"

if [ "$(id -u)" -ne 0 ]; then
    echo "package-test.sh: needs root (it installs the packages and builds private networks)" >&2
    exit 2
fi

stage "dependencies"
scripts/setup-deps.sh

stage "build with Debian's flags"
# The flags Debian builds its packages with, hardening included (lintian checks for it).
# Given on the command line, so that they hold for a build directory configured before too.
# Warnings do not stop a package build (the development builds keep -Werror).
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
    -DNETLOCUS_BUILD_BENCH=OFF -DNETLOCUS_WERROR=OFF \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"
cmake --build "$build" --parallel "$(nproc)"

stage "packages"
rm -f "$build"/netlocus_*.deb "$build"/netlocus-devsim_*.deb "$build"/netlocus-scan_*.deb \
    "$build"/netlocus-common_*.deb
(cd "$build" && cpack -G DEB)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb() { # PACKAGE: its file, by the name that CPack gives it
    case "$1" in
    netlocus-common) echo "$build/$1_${version}_all.deb" ;;
    *) echo "$build/$1_${version}_${arch}.deb" ;;
    esac
}
names=(netlocus netlocus-devsim netlocus-scan netlocus-common)
packages=()
for name in "${names[@]}"; do packages+=("$(deb "$name")"); done
ls -l "${packages[@]}"
# The shared files are netlocus-common's alone, and each program needs it of its own release.
for name in netlocus netlocus-devsim netlocus-scan; do
    depends=$(dpkg-deb -f "$(deb "$name")" Depends)
    if [[ ", $depends, " != *", netlocus-common (= $version), "* ]]; then
        echo "package-test.sh: $name does not depend on netlocus-common (= $version): $depends" >&2
        exit 1
    fi
done

stage "lintian"
# Errors and warnings fail the run; infos are shown. The packages are clean, infos included,
# without any override.
# Lintian advises against unpacking packages as root, so it reads copies as nobody.
inspection=$(mktemp -d)
cp "${packages[@]}" "$inspection"
chmod -R a+rX "$inspection"
status=0
(cd "$inspection" && runuser -u nobody -- lintian --fail-on error,warning --display-info \
    --show-overrides ./*.deb) || status=$?
rm -rf "$inspection"
[ "$status" -eq 0 ] || exit "$status"

# The packages that dpkg knows of in any state but "not installed" (apt-get refuses to purge a
# name that it cannot find).
presentPackages() {
    { dpkg-query -W -f='${Status} ${Package}\n' "${names[@]}" 2>/dev/null || true; } |
        awk '$3 != "not-installed" { print $4 }' | sort
}
removePackages() {
    local present
    present=$(presentPackages)
    [ -z "$present" ] || apt-get -o DPkg::Lock::Timeout=300 purge -y -qq $present >/dev/null || true
}
installPackages() { # PACKAGE...
    local files=() name
    for name in "$@"; do files+=("$(deb "$name")"); done
    apt-get -o DPkg::Lock::Timeout=300 install -y -qq "${files[@]}"
    [ "$(presentPackages)" = "$(printf '%s\n' "$@" | sort)" ] || {
        echo "package-test.sh: installing $* left these installed: $(presentPackages)" >&2
        exit 1
    }
}
trap removePackages EXIT
export DEBIAN_FRONTEND=noninteractive
removePackages

stage "install each program alone with netlocus-common"
for name in netlocus netlocus-scan; do
    installPackages "$name" netlocus-common
    removePackages
done

stage "install"
# Installing them opens nothing: the firewall's rules and state are as they were.
firewallState() {
    nft list ruleset
    cat /etc/ufw/ufw.conf /etc/ufw/user.rules /etc/ufw/user6.rules
    find /etc/firewalld -printf '%p %s %T@\n' | sort
}
firewall=$(firewallState)
installPackages "${names[@]}"
dpkg-query -W "${names[@]}"
if [ "$(firewallState)" != "$firewall" ]; then
    echo "package-test.sh: installing the packages changed the firewall" >&2
    exit 1
fi
conffiles=$(dpkg-query -W -f='${Conffiles}' netlocus-common | awk '{ print $1 }')
if [ "$conffiles" != /etc/ufw/applications.d/netlocus ]; then
    echo "package-test.sh: the conffiles of netlocus-common are: $conffiles" >&2
    exit 1
fi

stage "the installed program finds the simulated devices"
PYTHONDONTWRITEBYTECODE=1 tests/netns/netns-run.sh --topology=lan \
    /usr/bin/python3 tests/packaging/installed_program_test.py \
    --screenshot "$build/installed-program.png"

stage "netlocus-scan needs no desktop"
# Its own dependencies, and everything they pull in, hold no Qt, X, Wayland or desktop package.
scanDepends=$(dpkg-deb -f "$build/netlocus-scan_${version}_${arch}.deb" Depends)
echo "Depends: $scanDepends"
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances netlocus-scan | sed -n 's/^ *\(Pre\)\?Depends: //p' |
    tr -d '<>' | sort -u)
desktop=$(grep -Ei '^(libqt|qt6|qt5|libx11|libxcb|libwayland|libgl|libegl|xdg-utils|fonts-|libfontconfig|libdbus)' \
    <<<"$closure" || true)
if [ -n "$desktop" ]; then
    echo "package-test.sh: netlocus-scan depends on desktop packages:" $desktop >&2
    exit 1
fi

stage "the installed netlocus-scan finds the simulated device"
tests/netns/netns-run.sh --topology=lan bash -c '
    ip netns exec "$NETLOCUS_TEST_NETNS_DEVICE" /usr/bin/netlocus-devsim --kind voice \
        --detail packaged --bind 192.0.2.5 >/dev/null 2>&1 &
    for _ in $(seq 100); do
        ip netns exec "$NETLOCUS_TEST_NETNS_DEVICE" ss -Hlun "sport = :2198" | grep -q . && break
        sleep 0.1
    done
    found=$(/usr/bin/netlocus-scan --count 1 --timeout 20)
    echo "$found"
    [ "$found" = "192.0.2.5 [Orvel-Speakline packaged]" ]'

stage "remove"
removePackages
trap - EXIT
if [ -n "$(presentPackages)" ] || [ -e /etc/ufw/applications.d/netlocus ]; then
    echo "package-test.sh: the packages are still installed after the removal:" \
        $(presentPackages) >&2
    exit 1
fi
echo "package-test.sh: all passed"
