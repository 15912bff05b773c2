# Every folder under src/ is a module: a static library named qvl_<folder>.

add_library(qvl_options INTERFACE)
target_include_directories(qvl_options INTERFACE
  ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
target_compile_options(qvl_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wformat=2 -Wimplicit-fallthrough
  -Wno-missing-field-initializers)
target_compile_definitions(qvl_options INTERFACE QVL_ISDN_BUILD)
target_link_libraries(qvl_options INTERFACE Threads::Threads)

# qvl_module(<folder> [USES <module>...]): the sources below src/<folder>, and the modules whose
# headers they include.
function(qvl_module folder)
  cmake_parse_arguments(ARG "" "" "USES" ${ARGN})
  string(REPLACE "/" "_" name qvl_${folder})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC qvl_options ${ARG_USES})
  set_property(GLOBAL APPEND PROPERTY QVL_MODULES ${name})
endfunction()
