# Installs the build folder BUILD with prefix /usr below ROOT (emptied first), as a package
# build does: cmake -DBUILD=<build> -DROOT=<folder> -P InstallIntoRoot.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${ROOT})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${ROOT}
        ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()
