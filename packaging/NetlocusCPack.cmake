# The Debian packages, built by `cpack -G DEB` from the install rules: "netlocus" (the program
# and its desktop files), "netlocus-scan" (the search from a terminal, Qt-free, for machines
# without a desktop), "netlocus-devsim" (the device simulator, Qt-free, for people who test
# or build devices; a desktop user needs none of it, and it answers probes on the network) and
# "netlocus-common" (the firewall profiles that the three share, architecture-independent).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME netlocus)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description below starts with its own synopsis; an empty summary keeps CPack from
# putting the project's description in front of both.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL scan devsim common)
if(NETLOCUS_BUILD_UI)
    list(PREPEND CPACK_COMPONENTS_ALL netlocus)
endif()

# A native package: no Debian revision, so the files are netlocus_<version>_<arch>.deb.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE netlocus)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NETLOCUS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Each program package depends on netlocus-common of its own version, so that one release's
# packages install together and the shared files belong to one package only.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
foreach(component NETLOCUS SCAN DEVSIM)
    set(CPACK_COMPONENT_${component}_DEPENDS common)
endforeach()

set(CPACK_DEBIAN_NETLOCUS_PACKAGE_NAME netlocus)
# Besides the libraries that dpkg-shlibdeps finds: the face the looks ask for as "Arial" (Liberation
# Sans, metric-compatible) and the desktop's open action for a device's web page.
set(CPACK_DEBIAN_NETLOCUS_PACKAGE_DEPENDS "fonts-liberation, xdg-utils")
set(CPACK_DEBIAN_NETLOCUS_PACKAGE_SUGGESTS "netlocus-devsim")
set(CPACK_DEBIAN_NETLOCUS_DESCRIPTION
    "finds home-automation devices on the local network
Netlocus finds KNX Hubline Servers and Orvel-Speakline voice-control devices
on the local network by UDP broadcast on port 2198. It lists every device
that answers with its address, its kind and the text that the device reports
about itself, and opens the device's web page in the default browser when
its entry is clicked.")

set(CPACK_DEBIAN_SCAN_PACKAGE_NAME netlocus-scan)
set(CPACK_DEBIAN_SCAN_DESCRIPTION
    "finds home-automation devices from a terminal
netlocus-scan searches the local network for KNX Hubline Servers and
Orvel-Speakline voice-control devices by UDP broadcast on port 2198, as
Netlocus does, and prints one line for every device that answers, or JSON
Lines for scripts. It needs no desktop: it serves work over SSH, scripts
that check a site and monitoring.")

set(CPACK_DEBIAN_DEVSIM_PACKAGE_NAME netlocus-devsim)
set(CPACK_DEBIAN_DEVSIM_DESCRIPTION
    "simulates Netlocus devices on a network
netlocus-devsim answers the discovery probes of Netlocus on UDP port 2198 as
KNX Hubline Servers and Orvel-Speakline voice-control devices would, with
configured or raw replies, and can send bursts of replies without a probe.
It serves testing Netlocus and building devices that it should find.")

set(CPACK_DEBIAN_COMMON_PACKAGE_NAME netlocus-common)
set(CPACK_DEBIAN_COMMON_PACKAGE_ARCHITECTURE all)
# CPack marks no conffile by itself; the firewalld service under /usr/lib is none.
set(netlocus_common_conffiles ${CMAKE_CURRENT_BINARY_DIR}/common/conffiles)
file(WRITE ${netlocus_common_conffiles} "/etc/ufw/applications.d/netlocus\n")
set(CPACK_DEBIAN_COMMON_PACKAGE_CONTROL_EXTRA ${netlocus_common_conffiles})
set(CPACK_DEBIAN_COMMON_DESCRIPTION
    "firewall profiles for Netlocus
The ufw application profile Netlocus and the firewalld service netlocus,
both for UDP port 2198, on which Netlocus and netlocus-scan receive the
answers of KNX Hubline Servers and Orvel-Speakline devices and
netlocus-devsim receives the searches. Installing them opens nothing: the
admin allows the port with 'ufw allow Netlocus' or
'firewall-cmd --permanent --add-service=netlocus'.")

include(CPack)
