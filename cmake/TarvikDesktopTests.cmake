# The desktops of other Debian generations the compositor tests run on too, each from a disk root
# of its own (tests/support/desktop-generation.sh); empty: this machine's desktops only.
set(TARVIK_DESKTOP_GENERATIONS "trixie;sid" CACHE STRING "Debian generations whose KWin and GNOME Shell the tests run on")
foreach(generation ${TARVIK_DESKTOP_GENERATIONS})
  add_test(NAME desktop_root_${generation}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/support/desktop-generation.sh ${generation})
  set_tests_properties(desktop_root_${generation} PROPERTIES FIXTURES_SETUP desktop_root_${generation}
                       LABELS "roots" TIMEOUT 900 SKIP_RETURN_CODE 77)
endforeach()

# tarvik_add_desktop_test(name LABELS ... TIMEOUT s [GENERATIONS ...] [ONLY generation...]
#                         [COMPOSITOR c] COMMAND ...): a test against a compositor, run on this
# machine's and again as name_<generation> on each of TARVIK_DESKTOP_GENERATIONS (only those of
# GENERATIONS, when given); with ONLY, on those of the generations named alone and not on this
# machine's (a compositor this machine's Debian has too old or not at all). With COMPOSITOR, the
# generation's root is one of that compositor's own (tests/support/desktop-generation.sh
# --compositor). @GENERATION@ in the command stands for the generation ("host" for this machine's).
function(tarvik_add_desktop_test name)
  cmake_parse_arguments(T "" "TIMEOUT;COMPOSITOR" "LABELS;COMMAND;GENERATIONS;ONLY" ${ARGN})
  if(T_ONLY)
    set(T_GENERATIONS ${T_ONLY})
  else()
    string(REPLACE "@GENERATION@" host command "${T_COMMAND}")
    add_test(NAME ${name} COMMAND ${command})
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} PROCESSORS 2)
  endif()
  foreach(generation ${TARVIK_DESKTOP_GENERATIONS})
    if(T_GENERATIONS AND NOT generation IN_LIST T_GENERATIONS)
      continue()
    endif()
    string(REPLACE "@GENERATION@" ${generation} command "${T_COMMAND}")
    set(root_options)
    set(fixture desktop_root_${generation})
    if(T_COMPOSITOR)
      set(root_options --compositor ${T_COMPOSITOR})
      set(fixture desktop_root_${generation}_${T_COMPOSITOR})
      # One test makes the root, wherever the tests that need it are (if(TEST) sees one directory).
      get_property(made GLOBAL PROPERTY TARVIK_ROOT_TEST_${fixture})
      if(NOT made)
        set_property(GLOBAL PROPERTY TARVIK_ROOT_TEST_${fixture} ON)
        add_test(NAME ${fixture}
                 COMMAND ${CMAKE_SOURCE_DIR}/tests/support/desktop-generation.sh ${generation} ${root_options})
        set_tests_properties(${fixture} PROPERTIES FIXTURES_SETUP ${fixture} LABELS "roots" TIMEOUT 900
                             SKIP_RETURN_CODE 77)
      endif()
    endif()
    add_test(NAME ${name}_${generation}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/support/desktop-generation.sh ${generation} ${root_options}
                     --bind ${CMAKE_BINARY_DIR} --bind ${CMAKE_SOURCE_DIR}
                     -- ${command})
    set_tests_properties(${name}_${generation} PROPERTIES LABELS "${T_LABELS};${generation}" TIMEOUT ${T_TIMEOUT}
                         PROCESSORS 2 SKIP_RETURN_CODE 77 FIXTURES_REQUIRED ${fixture})
  endforeach()
endfunction()
