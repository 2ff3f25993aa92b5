# Run before a platform library is archived: refuses an include of a folder the library may not
# use. FOLDER is the library's folder under platform/ ("." for the root), ALLOWED the folders it
# may include, separated by ';' ("." for the root).
cmake_minimum_required(VERSION 3.25)
file(GLOB sources "${SOURCE_DIR}/platform/${FOLDER}/*.cpp" "${SOURCE_DIR}/platform/${FOLDER}/*.h")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^#include \"platform/")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "\"platform/([^\"]*)\"" _ "${line}")
    get_filename_component(used "${CMAKE_MATCH_1}" DIRECTORY)
    if(used STREQUAL "")
      set(used ".")
    endif()
    if(NOT used STREQUAL FOLDER AND NOT used IN_LIST ALLOWED)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
      message(FATAL_ERROR "${shown}: ${line}: platform/${FOLDER} may not use platform/${used}")
    endif()
  endforeach()
endforeach()
