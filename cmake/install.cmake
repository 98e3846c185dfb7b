# What the appliance carries: the two programs and the defaults of the
# settings files they read; nothing of the bench (docs/install.md).
#
#   bin/pagewright                         run by the web server per page
#   sbin/mdmrelay                          one per modem
#   share/corvane-gateway/defaults/config  settings defaults, copied into
#                                          /var/config where missing
#
# cmake --install BUILD (prefix /usr unless given; DESTDIR honoured) lays
# it out;
# cpack in a build tree makes a .tar.gz and a .deb of it (./run package).
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix: the appliance's /usr" FORCE)
endif()
include(GNUInstallDirs)

install(TARGETS pagewright RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS mdmrelay RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/defaults/config/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME}/defaults/config
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The package's architecture, in Debian's names.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^mips")
  set(gw_deb_architecture mips)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  set(gw_deb_architecture armhf)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(gw_deb_architecture amd64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^aarch64")
  set(gw_deb_architecture arm64)
else()
  set(gw_deb_architecture ${CMAKE_SYSTEM_PROCESSOR})
endif()

set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SMS gateway appliance: web page renderer and modem daemon")
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${gw_deb_architecture})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
# The .tar.gz unpacks at the root of the appliance's file system.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_SET_DESTDIR OFF)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${gw_deb_architecture})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Corvane gateway developers <gateway@corvane.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# Both programs are linked statically: the package depends on nothing.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
