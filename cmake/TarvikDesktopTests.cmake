# The desktops of other Debian generations the compositor tests run on too, each from a disk root
# of its own (tests/support/desktop-generation.sh); empty: this machine's desktops only.
set(TARVIK_DESKTOP_GENERATIONS "trixie;sid" CACHE STRING "Debian generations whose KWin and GNOME Shell the tests run on")
foreach(generation ${TARVIK_DESKTOP_GENERATIONS})
  add_test(NAME desktop_root_${generation}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/support/desktop-generation.sh ${generation})
  set_tests_properties(desktop_root_${generation} PROPERTIES FIXTURES_SETUP desktop_root_${generation}
                       LABELS "roots" TIMEOUT 900 SKIP_RETURN_CODE 77)
endforeach()

# tarvik_add_desktop_test(name LABELS ... TIMEOUT s [GENERATIONS ...] COMMAND ...): a test against a
# compositor, run on this machine's and again as name_<generation> on each of
# TARVIK_DESKTOP_GENERATIONS (only those of GENERATIONS, when given); @GENERATION@ in the command
# stands for the generation ("host" for this machine's).
function(tarvik_add_desktop_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "LABELS;COMMAND;GENERATIONS" ${ARGN})
  string(REPLACE "@GENERATION@" host command "${T_COMMAND}")
  add_test(NAME ${name} COMMAND ${command})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} PROCESSORS 2)
  foreach(generation ${TARVIK_DESKTOP_GENERATIONS})
    if(T_GENERATIONS AND NOT generation IN_LIST T_GENERATIONS)
      continue()
    endif()
    string(REPLACE "@GENERATION@" ${generation} command "${T_COMMAND}")
    add_test(NAME ${name}_${generation}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/support/desktop-generation.sh ${generation} --bind ${CMAKE_BINARY_DIR}
                     --bind ${CMAKE_SOURCE_DIR}
                     -- ${command})
    set_tests_properties(${name}_${generation} PROPERTIES LABELS "${T_LABELS};${generation}" TIMEOUT ${T_TIMEOUT}
                         PROCESSORS 2 SKIP_RETURN_CODE 77 FIXTURES_REQUIRED desktop_root_${generation})
  endforeach()
endfunction()
