# The Debian package "hadanka": every install rule of the build (engine, voices, tools, game,
# and whatever else installs itself) under /usr. `make deb` runs `cpack` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hadanka)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Hádanka and Mluvix developers")
set(CPACK_PACKAGE_CONTACT "Hádanka and Mluvix developers <hadanka@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "talking Czech spelling game for children, with its speech engine")
set(CPACK_PACKAGE_DESCRIPTION
    "Hádanka is a spelling game in Czech for children, many of them blind or partly
sighted: a teacher writes a word list, the pupil hears each question and types
the answer letter by letter, and every key answers in speech or a sound.
.
Mluvix is the Czech text-to-speech engine that gives the game its voice, with
two voices, the command-line tool mluvix and the voice builder mluvix-voice.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/deb)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # hadanka_<version>-<release>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Library dependencies are derived by dpkg-shlibdeps; the private libraries in lib/mluvix
# are the package's own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS usr/${MLUVIX_INSTALL_LIBDIR})
# Arial of the game's windows resolves to the metric-compatible Liberation Sans.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
# The desktop's speech service, for which the package brings an output module.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "speech-dispatcher")
# Files under /etc are the administrator's once installed: dpkg keeps their changes.
file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "/etc/speech-dispatcher/modules/mluvix.conf\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)

include(CPack)
