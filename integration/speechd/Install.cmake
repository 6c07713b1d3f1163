# SPDX-License-Identifier: GPL-3.0-or-later
# Installed for any prefix but /usr: the module program in libexec/ of the prefix (so that it finds the engine's
# library in lib/ and its class entry in share/ as the other programs do), a link to it where
# speech-dispatcher looks for modules, and its configuration where speech-dispatcher looks for
# a module's configuration. speech-dispatcher finds a module in such a folder by its name
# sd_<name> and reads <name>.conf with no line in speechd.conf, so `spd-say -O` lists mluvix
# after the install alone.
#
# For the system prefixes /usr and /usr/local the two folders are Debian's own; for any other
# prefix (a staging folder, a test) they are the same folders inside the prefix, so that an
# install never writes outside it. DESTDIR is honoured.
set(MLUVIX_SPEECHD_MODULE_DIR /usr/lib/speech-dispatcher-modules CACHE PATH
    "Where speech-dispatcher looks for output modules (system prefixes)")
set(MLUVIX_SPEECHD_CONFIG_DIR /etc/speech-dispatcher/modules CACHE PATH
    "Where speech-dispatcher looks for a module's configuration (system prefixes)")

# A build for the prefix /usr (a Debian package) puts the module program itself in the modules
# folder, as Debian's own modules are, and finds the engine's platform layer from there.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set_target_properties(sd_mluvix PROPERTIES INSTALL_RPATH "$ORIGIN/../mluvix")
  install(TARGETS sd_mluvix RUNTIME DESTINATION lib/speech-dispatcher-modules)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/mluvix.conf DESTINATION ${MLUVIX_SPEECHD_CONFIG_DIR})
  return()
endif()

install(TARGETS sd_mluvix RUNTIME DESTINATION libexec)
install(CODE "
  set(sd_prefix \"\${CMAKE_INSTALL_PREFIX}\")
  if(sd_prefix STREQUAL \"/usr\" OR sd_prefix STREQUAL \"/usr/local\")
    set(sd_modules \"${MLUVIX_SPEECHD_MODULE_DIR}\")
    set(sd_config \"${MLUVIX_SPEECHD_CONFIG_DIR}\")
  else()
    set(sd_modules \"\${sd_prefix}/lib/speech-dispatcher-modules\")
    set(sd_config \"\${sd_prefix}/etc/speech-dispatcher/modules\")
  endif()
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${sd_modules}\")
  message(STATUS \"Installing: \$ENV{DESTDIR}\${sd_modules}/sd_mluvix -> \${sd_prefix}/libexec/sd_mluvix\")
  # A relative link, so that the installed tree may be moved or packaged as it is.
  file(RELATIVE_PATH sd_target \"\${sd_modules}\" \"\${sd_prefix}/libexec/sd_mluvix\")
  file(CREATE_LINK \"\${sd_target}\" \"\$ENV{DESTDIR}\${sd_modules}/sd_mluvix\" SYMBOLIC)
  file(INSTALL DESTINATION \"\${sd_config}\" TYPE FILE
       FILES \"${CMAKE_CURRENT_SOURCE_DIR}/mluvix.conf\")
")
