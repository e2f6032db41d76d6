#!/usr/bin/env bash
# Installs, from Debian's packages, everything that building, running and testing Netlocus needs.
# Does nothing when every package is already there; needs root otherwise.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format
    # run and test: private networks and their packet filter, a display, fonts, accessibility,
    # the desktop's open action
    iproute2 nftables procps xvfb xauth xfonts-base x11-utils xdotool openbox imagemagick
    libsm-dev  # the test session manager, which ends the session under the program
    # Liberation Sans stands in for the buttons' Arial (fontconfig aliases it) and covers the
    # Latin and Cyrillic captions; Noto CJK gives the Chinese ones their glyphs.
    fonts-liberation fonts-dejavu-core fonts-noto-core fonts-noto-cjk
    at-spi2-core dbus-x11 python3-pyatspi python3-gi xdg-utils python3-xlib
    # a Wayland session: weston's headless compositor, Xwayland, and Qt's Wayland platform
    weston xwayland qt6-wayland
    # packaging
    dpkg-dev fakeroot file desktop-file-utils appstream lintian librsvg2-bin man-db
    libglib2.0-bin  # gio, which starts the installed program from its launcher
    # the Windows build: the cross compiler, GoogleTest's sources, Wine for its tests (wine64
    # alone: a console program needs none of the packages it recommends), and the release zip
    # with the manuals as text
    g++-mingw-w64-x86-64-posix googletest wine64 zip groff-base bsdextrautils
    # the window for Windows: its resources and installer (icotool and wrestool, wixl and
    # msiinfo), and Wine's own Tahoma and Marlett for it under Wine
    icoutils msitools wixl fonts-wine
    # the firewall tests run Debian's own ufw and firewalld inside test networks, firewalld on a
    # private system bus
    ufw firewalld dbus
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "setup-deps.sh: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup-deps.sh: run as root to install them" >&2
    exit 1
fi
echo "setup-deps.sh: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive

# Nothing starts while the packages are installed: a policy-rc.d that refuses every start is in
# place for the length of the install, and the one there before (if any) back afterwards. ufw
# and firewalld must not even be enabled here (the tests run them inside test networks only):
# their units are masked before the install and stay so, since their postinst enables them for
# the next boot. Then the machine's own ruleset and ufw's own state must be as they were.
units=()
for package in "${missing[@]}"; do
    case "$package" in ufw | firewalld) units+=("$package.service") ;; esac
done
mkdir -p /etc/systemd/system
for unit in "${units[@]}"; do
    ln -sfn /dev/null "/etc/systemd/system/$unit"
done
policy=/usr/sbin/policy-rc.d
saved=$(mktemp -d)
[ -e "$policy" ] && cp -a "$policy" "$saved/"
restorePolicy() {
    if [ -e "$saved/policy-rc.d" ]; then mv -f "$saved/policy-rc.d" "$policy"; else rm -f "$policy"; fi
    rmdir "$saved"
}
trap restorePolicy EXIT
printf '#!/bin/sh\n# setup-deps.sh: no service starts while it installs packages\nexit 101\n' >"$policy"
chmod 755 "$policy"
# Without nft yet, the ruleset is the kernel's empty one, which is what `nft` then lists.
ruleset=$(nft list ruleset 2>/dev/null || true)
ufwState=$(grep '^ENABLED=' /etc/ufw/ufw.conf 2>/dev/null || echo ENABLED=no)

apt-get update -qq
apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
restorePolicy
trap - EXIT

fail() {
    echo "setup-deps.sh: installing ${missing[*]} $*" >&2
    exit 1
}
[ "$(nft list ruleset)" = "$ruleset" ] || fail "changed this machine's nft ruleset"
[ "$(grep '^ENABLED=' /etc/ufw/ufw.conf 2>/dev/null || true)" = "$ufwState" ] ||
    fail "changed ufw's state in /etc/ufw/ufw.conf (it was $ufwState)"
for unit in "${units[@]}"; do
    [ "$(readlink "/etc/systemd/system/$unit")" = /dev/null ] || fail "unmasked $unit"
done
