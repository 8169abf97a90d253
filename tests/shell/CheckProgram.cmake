# Checks the corvane program from outside: help and version without a display, a wrong
# option, and the plug-in interface in its dynamic symbol table.
# cmake -DPROGRAM=<corvane> -DNM=<nm> -P CheckProgram.cmake

function(run_program expected_code)
    execute_process(COMMAND ${PROGRAM} ${ARGN}
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
    if(NOT code EQUAL expected_code)
        message(FATAL_ERROR "corvane ${ARGN}: exit code ${code}, expected ${expected_code}\n${out}${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

# No display needed for these two.
set(ENV{QT_QPA_PLATFORM} "none-such-platform")
run_program(0 --version)
if(NOT out MATCHES "^Corvane 4\\.1\\.0\\.0\nCreated:[A-Z][a-z][a-z] [ 0-9][0-9] [0-9][0-9][0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]\n$")
    message(FATAL_ERROR "unexpected --version output:\n${out}")
endif()
run_program(0 --help)
if(NOT out MATCHES "Usage: corvane \\[options\\]" OR NOT out MATCHES "--port DEVICE")
    message(FATAL_ERROR "unexpected --help output:\n${out}")
endif()

set(ENV{QT_QPA_PLATFORM} "offscreen")
run_program(2 --bogus)
if(NOT err MATCHES "unknown option '--bogus'")
    message(FATAL_ERROR "unexpected error output for --bogus:\n${err}")
endif()
run_program(2 --port)

execute_process(COMMAND ${NM} -D --defined-only ${PROGRAM}
    RESULT_VARIABLE code OUTPUT_VARIABLE symbols ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "nm failed: ${err}")
endif()
foreach(symbol InitCorvaneAPI _ZN8ModulCom12SendTelegramEPN17TelegramStructure13BasicTelegramEi
        _ZN8ModulCom3refEPS_ _ZN8ModulCom8pPointerE)
    if(NOT symbols MATCHES " ${symbol}\n")
        message(FATAL_ERROR "corvane does not export ${symbol}")
    endif()
endforeach()
