# Compiles three small game files with the game library's include path and definitions
# (GAME_FLAGS, written at configure time): one that includes platform headers must build;
# one that includes SDL and one that includes Bullet must fail on that include.
include(${GAME_FLAGS})
set(probes ${CMAKE_CURRENT_LIST_DIR}/probes)

function(compile file result output)
  execute_process(
    COMMAND ${GAME_CXX} -std=c++20 -fsyntax-only ${GAME_DEFINES} ${GAME_INCLUDES} ${probes}/${file}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${rc} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

compile(PlatformHeader.cpp rc text)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a game file with platform headers does not build:\n${text}")
endif()

foreach(pair "SdlHeader.cpp|SDL.h" "BulletHeader.cpp|btBulletDynamicsCommon.h")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 file)
  list(GET pair 1 header)
  compile(${file} rc text)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${file}: a game file that includes ${header} builds")
  endif()
  string(FIND "${text}" "${header}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} failed, but not on ${header}:\n${text}")
  endif()
  message("${file} fails as it should:\n${text}")
endforeach()
