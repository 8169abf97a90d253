# Checks what `cmake --install` laid out below ROOT with prefix /usr:
# cmake -DROOT=<folder> -DALLOWED=<library|library|...> -P CheckInstalledLayout.cmake
# ALLOWED: the shared libraries the program folder may hold (plug-ins and plug-in kit).
cmake_minimum_required(VERSION 3.25)
set(usr ${ROOT}/usr)
set(program_dir ${usr}/lib/corvane)
set(problems "")

# Everything a program loads at run time lies in the program folder.
foreach(file corvane renewer corvane-modulesim pokeline corvane-logger liblinkwell.so.3
        CmdInterpret.ini Renewer.ini
        WhatsNew.txt profiles.xml help/index.html Corvane.installed)
    if(NOT EXISTS ${program_dir}/${file})
        list(APPEND problems "missing ${program_dir}/${file}")
    endif()
endforeach()
foreach(file share/applications/corvane.desktop share/icons/hicolor/scalable/apps/corvane.svg
        share/icons/hicolor/48x48/apps/corvane.png share/man/man1/corvane.1
        share/man/man1/corvane-modulesim.1 share/man/man1/renewer.1
        share/man/man1/corvane-logger.1 share/doc/corvane/examples/corvane-logger.service
        lib/udev/rules.d/60-corvane-ft2232.rules)
    if(NOT EXISTS ${usr}/${file})
        list(APPEND problems "missing ${usr}/${file}")
    endif()
endforeach()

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

# Nothing lands outside /usr.
file(GLOB top RELATIVE ${ROOT} ${ROOT}/*)
if(NOT top STREQUAL "usr")
    list(APPEND problems "installed outside /usr: ${top}")
endif()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "The installation is not as expected:\n  ${text}")
endif()
