# Common settings for our own targets: warnings are errors.
function(velcora_target tgt)
  # Row structs are filled by designated initialisers that name only the
  # fields they set; the others keep their defaults.
  target_compile_options(${tgt} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-error=deprecated-declarations -Wno-missing-field-initializers)
  target_compile_definitions(${tgt} PRIVATE
    VELCORA_VERSION="${PROJECT_VERSION}")
endfunction()

# velcora_library(name SOURCES ... LIBS ...)
function(velcora_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  velcora_target(${name})
endfunction()

# velcora_test(name SOURCES ... LIBS ...): a Qt Test executable run by CTest
# under the offscreen platform.
function(velcora_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE velcora_testsupport Qt6::Test ${A_LIBS})
  velcora_target(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELCORA_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
endfunction()

# velcora_program(name SOURCES ... LIBS ...)
function(velcora_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  velcora_target(${name})
endfunction()

# velcora_tests_in_folder(LIBS ...): one test program per tst_*.cpp of the
# calling folder and its sub-folders.
function(velcora_tests_in_folder)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    velcora_test(${name} SOURCES ${src} LIBS ${A_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  endforeach()
endfunction()
