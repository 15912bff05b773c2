# Compiles an ASN.1 module, with asn1c's run time, into a static library.

find_program(QVL_ASN1C asn1c REQUIRED)

# The CHOICE decoder of asn1c 0.9.28 loops for ever on a broken end-of-contents marker, which a
# peer can send. The place that it believes unreachable must fail instead.
function(qvl_mend_choice_decoder file)
  file(READ ${file} text)
  string(REGEX MATCHALL "/\\* UNREACHABLE \\*/" places "${text}")
  list(LENGTH places count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "Expected one /* UNREACHABLE */ in ${file}, as asn1c 0.9.28 has it, but "
      "found ${count}. Check whether this asn1c's CHOICE decoder can still loop for ever, and "
      "adapt ${CMAKE_CURRENT_FUNCTION_LIST_FILE}.")
  endif()
  string(REPLACE "/* UNREACHABLE */" "RETURN(RC_FAIL);" text "${text}")
  # Some installations link to their skeletons instead of copying them.
  file(REMOVE ${file})
  file(WRITE ${file} "${text}")
endfunction()

# Fills <folder> with C sources, unless it is up to date.
function(qvl_generate_asn1 module folder)
  set(stamp ${folder}/generated.stamp)
  if(NOT ${module} IS_NEWER_THAN ${stamp}
     AND NOT ${CMAKE_CURRENT_FUNCTION_LIST_FILE} IS_NEWER_THAN ${stamp})
    return()
  endif()
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${QVL_ASN1C} -Werror -fcompound-names ${module}
    WORKING_DIRECTORY ${folder} RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "asn1c failed on ${module}:\n${log}")
  endif()
  file(REMOVE ${folder}/converter-sample.c)
  qvl_mend_choice_decoder(${folder}/constr_CHOICE.c)
  file(TOUCH ${stamp})
endfunction()

# qvl_asn1_library(<name> <module>)
function(qvl_asn1_library name module)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name})
  qvl_generate_asn1(${module} ${folder})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${module})

  file(GLOB sources ${folder}/*.c)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} SYSTEM PUBLIC ${folder})
  target_compile_definitions(${name} PRIVATE _DEFAULT_SOURCE)
  # The run time shifts negative numbers left when it decodes an INTEGER, harmlessly.
  target_compile_options(${name} PRIVATE -w -fno-sanitize=shift-base)
  # Optimised apart from the library, so that the warnings silenced here do not come back when
  # the linker optimises the whole library as one.
  set_target_properties(${name} PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
endfunction()
