# corvane_add_plugin(<target>
#     NAME <product name> VERSION <product version> DESCRIPTION <"PAv1.0 description">
#     SOURCES <sources...> [LIBS <libraries...>] [TEST] [NO_PLUGIN_INFO]
#     [BUILD_DATE <"Mmm dd yyyy"> BUILD_TIME <"hh:mm:ss">] [KIT_VERSION <number>])
#
# Builds a Corvane plug-in: the shared library "<target>.so". Its version record is compiled
# in (the generated header "PluginVersion.h" defines kPluginVersion from NAME, VERSION,
# DESCRIPTION and the build date and time, or the BUILD_DATE and BUILD_TIME a released
# plug-in keeps reporting) and, unless NO_PLUGIN_INFO, so is GetPluginInfo,
# which answers from it. GetPluginKitVersion is always compiled in: it reports the kit's
# CORVANE_PLUGIN_KIT_VERSION, or KIT_VERSION (for tests: a plug-in as if built with another
# kit). The plug-in links the plug-in kit and the serial link library;
# InitCorvaneAPI and ModulCom stay undefined and are bound to the running program when it
# loads the plug-in. Only the exports of CorvanePlugin.h are visible outside the library.
#
# Plug-ins land in the program's folder, where the program looks for them, and are installed
# beside the program (the global property CORVANE_PLUGINS lists them). TEST plug-ins land in <build>/test-plugins instead (the program's folder
# holds only what a user installs) and find the libraries of <build>/bin from anywhere.
function(corvane_add_plugin target)
    cmake_parse_arguments(ARG "TEST;NO_PLUGIN_INFO" "NAME;VERSION;DESCRIPTION;BUILD_DATE;BUILD_TIME;KIT_VERSION"
        "SOURCES;LIBS"
        ${ARGN})
    if(NOT ARG_NAME OR NOT ARG_SOURCES)
        message(FATAL_ERROR "corvane_add_plugin(${target}): NAME and SOURCES are required")
    endif()
    # The texts go into C string literals.
    foreach(field NAME VERSION DESCRIPTION)
        string(REPLACE "\\" "\\\\" text "${ARG_${field}}")
        string(REPLACE "\"" "\\\"" text "${text}")
        set(PLUGIN_${field} "${text}")
    endforeach()
    # Without a fixed date and time the record carries the compiler's.
    foreach(field BUILD_DATE BUILD_TIME)
        if(DEFINED ARG_${field})
            set(PLUGIN_${field} "\"${ARG_${field}}\"")
        endif()
    endforeach()
    if(NOT DEFINED ARG_BUILD_DATE)
        set(PLUGIN_BUILD_DATE __DATE__)
    endif()
    if(NOT DEFINED ARG_BUILD_TIME)
        set(PLUGIN_BUILD_TIME __TIME__)
    endif()
    set(PLUGIN_TARGET ${target})
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_version)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/PluginVersion.h.in
        ${generated}/PluginVersion.h @ONLY)
    if(DEFINED ARG_KIT_VERSION)
        set(PLUGIN_KIT_VERSION ${ARG_KIT_VERSION})
    else()
        set(PLUGIN_KIT_VERSION CORVANE_PLUGIN_KIT_VERSION)
    endif()
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/PluginKitVersion.cpp.in
        ${generated}/PluginKitVersion.cpp @ONLY)
    set(sources ${ARG_SOURCES} ${generated}/PluginKitVersion.cpp)
    if(NOT ARG_NO_PLUGIN_INFO)
        configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/GetPluginInfo.cpp.in
            ${generated}/GetPluginInfo.cpp @ONLY)
        list(APPEND sources ${generated}/GetPluginInfo.cpp)
    endif()

    add_library(${target} MODULE ${sources})
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        AUTOMOC ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${target} PRIVATE ${generated})
    target_link_libraries(${target} PRIVATE pluginkit linkwell ${ARG_LIBS})
    corvane_target_settings(${target})
    if(ARG_TEST)
        set_target_properties(${target} PROPERTIES
            LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-plugins
            BUILD_RPATH ${CMAKE_BINARY_DIR}/bin)
    else()
        include(GNUInstallDirs)
        install(TARGETS ${target} LIBRARY DESTINATION ${CORVANE_PROGRAM_INSTALL_DIR})
        # What the program's folder may hold.
        set_property(GLOBAL APPEND PROPERTY CORVANE_PLUGINS ${target})
    endif()
endfunction()
