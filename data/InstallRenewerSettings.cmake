# Install-time part of data/CMakeLists.txt: the update checker's settings are an
# administrator's, so they lie in the settings folder (/etc/corvane for the prefix /usr,
# <prefix>/etc/corvane otherwise), and the program folder's Renewer.ini, which renewer reads
# beside itself, is a link to that file. Set before: CORVANE_RENEWER_INI (the shipped file),
# CORVANE_PROGRAM_DIR (relative to the prefix) and CORVANE_LINK_STAGE (a build folder).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(settings_dir /etc/corvane)
else()
    set(settings_dir ${CMAKE_INSTALL_PREFIX}/etc/corvane)
endif()
# An installation over an earlier one keeps the administrator's file, as the package does.
set(installed "$ENV{DESTDIR}${settings_dir}/Renewer.ini")
if(EXISTS ${installed})
    message(STATUS "Kept: ${installed}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${settings_dir}/Renewer.ini)
else()
    file(INSTALL ${CORVANE_RENEWER_INI} DESTINATION ${settings_dir}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

# Debian wants a link from /usr to /etc to be absolute. The link is made in the build folder
# and installed as it is, so that DESTDIR, the manifest and an existing file are handled as
# for every other file.
file(MAKE_DIRECTORY ${CORVANE_LINK_STAGE})
file(CREATE_LINK ${settings_dir}/Renewer.ini ${CORVANE_LINK_STAGE}/Renewer.ini SYMBOLIC)
file(INSTALL ${CORVANE_LINK_STAGE}/Renewer.ini
    DESTINATION ${CMAKE_INSTALL_PREFIX}/${CORVANE_PROGRAM_DIR})
