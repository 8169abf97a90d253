# Checks that the program's folder holds no shared library but those a user installs (the
# program loads every "*.so" there as a possible plug-in):
# cmake -DFOLDER=<folder> -DALLOWED=<name|name|...> -P CheckProgramFolder.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" allowed "${ALLOWED}")
file(GLOB libraries RELATIVE ${FOLDER} ${FOLDER}/*.so)
set(unexpected "")
foreach(library IN LISTS libraries)
    if(NOT library IN_LIST allowed)
        list(APPEND unexpected ${library})
    endif()
endforeach()
if(unexpected)
    message(FATAL_ERROR "The program's folder ${FOLDER} holds libraries a user does not "
        "install: ${unexpected} (allowed: ${allowed})")
endif()
