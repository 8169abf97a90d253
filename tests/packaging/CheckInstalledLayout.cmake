# Checks what `cmake --install` laid out below ROOT with prefix /usr:
# cmake -DROOT=<folder> -DALLOWED=<library|library|...> -DMAN_SOURCES=<folder>
#       -P CheckInstalledLayout.cmake
# ALLOWED: the shared libraries the program folder may hold (plug-ins and plug-in kit);
# MAN_SOURCES: the folder of the manual pages in the sources.
cmake_minimum_required(VERSION 3.25)
set(usr ${ROOT}/usr)
set(program_dir ${usr}/lib/corvane)
set(problems "")

# Everything a program loads at run time lies in the program folder.
foreach(file corvane renewer corvane-modulesim pokeline corvane-logger liblinkwell.so.3
        CmdInterpret.ini
        WhatsNew.txt profiles.xml help/index.html Corvane.installed)
    if(NOT EXISTS ${program_dir}/${file})
        list(APPEND problems "missing ${program_dir}/${file}")
    endif()
endforeach()
foreach(file share/applications/corvane.desktop share/icons/hicolor/scalable/apps/corvane.svg
        share/icons/hicolor/48x48/apps/corvane.png share/doc/corvane/copyright
        share/doc/corvane/changelog.gz share/doc/corvane/examples/corvane-logger.service
        share/doc/corvane/examples/site-broker.conf
        share/doc/corvane/examples/corvane-site.schema.json
        lib/udev/rules.d/60-corvane-ft2232.rules)
    if(NOT EXISTS ${usr}/${file})
        list(APPEND problems "missing ${usr}/${file}")
    endif()
endforeach()

# Every manual page of the sources, compressed; none uncompressed.
file(GLOB pages RELATIVE ${MAN_SOURCES} ${MAN_SOURCES}/*.1)
foreach(page IN LISTS pages)
    if(NOT EXISTS ${usr}/share/man/man1/${page}.gz)
        list(APPEND problems "missing ${usr}/share/man/man1/${page}.gz")
    endif()
endforeach()
file(GLOB uncompressed ${usr}/share/man/man1/*.1)
if(uncompressed)
    list(APPEND problems "uncompressed manual pages: ${uncompressed}")
endif()

# The update checker's settings are an administrator's, in /etc; renewer reads them through
# the program folder's Renewer.ini, an absolute link to them (Debian's rule for a link from
# /usr to /etc).
if(NOT EXISTS ${ROOT}/etc/corvane/Renewer.ini OR IS_SYMLINK ${ROOT}/etc/corvane/Renewer.ini)
    list(APPEND problems "missing the file ${ROOT}/etc/corvane/Renewer.ini")
endif()
if(NOT IS_SYMLINK ${program_dir}/Renewer.ini)
    list(APPEND problems "${program_dir}/Renewer.ini is no symbolic link")
else()
    file(READ_SYMLINK ${program_dir}/Renewer.ini target)
    if(NOT target STREQUAL "/etc/corvane/Renewer.ini")
        list(APPEND problems "${program_dir}/Renewer.ini points to ${target}")
    endif()
endif()

# The launchers are relative links into the program folder, so that the programs find
# their folder (and an installation can be moved as a whole).
foreach(program corvane renewer corvane-modulesim pokeline corvane-logger)
    set(launcher ${usr}/bin/${program})
    if(NOT IS_SYMLINK ${launcher})
        list(APPEND problems "${launcher} is no symbolic link")
        continue()
    endif()
    file(READ_SYMLINK ${launcher} target)
    if(NOT target STREQUAL "../lib/corvane/${program}")
        list(APPEND problems "${launcher} points to ${target}")
    endif()
endforeach()

# The program folder holds no shared library but the program's own and the plug-ins: every
# "*.so" there is tried as a plug-in.
file(GLOB libraries RELATIVE ${program_dir} ${program_dir}/*.so)
string(REPLACE "|" ";" allowed "${ALLOWED}")
list(REMOVE_ITEM libraries ${allowed})
if(libraries)
    list(APPEND problems "unexpected libraries in the program folder: ${libraries}")
endif()

# Nothing lands outside /usr but the settings in /etc.
file(GLOB top RELATIVE ${ROOT} ${ROOT}/*)
list(REMOVE_ITEM top usr etc)
if(top)
    list(APPEND problems "installed outside /usr and /etc: ${top}")
endif()
file(GLOB_RECURSE in_etc RELATIVE ${ROOT} ${ROOT}/etc/*)
if(NOT in_etc STREQUAL "etc/corvane/Renewer.ini")
    list(APPEND problems "unexpected files in /etc: ${in_etc}")
endif()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "The installation is not as expected:\n  ${text}")
endif()
