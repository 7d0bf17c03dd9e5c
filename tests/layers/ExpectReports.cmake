# Runs the layer check on the small tree beside this file and expects it to fail with
# exactly these reports: the allowed includes, the listed exception and the includes
# without a folder stay quiet.
set(fixture ${CMAKE_CURRENT_LIST_DIR}/fixture)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DTREE=${fixture} -DTABLE=${fixture}/Layers.cmake -P ${CHECK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the layer check passed a tree that breaks the layers:\n${all}")
endif()
foreach(expected
    "src/mid/Mid.h -> top/Top.h: mid/ includes top/, a higher layer"
    "src/side/Side.h -> mid/Mid.h: side/ and mid/ are on the same layer"
    "stray/: a folder with no layer"
    "exception no longer needed, remove it from the list: src/top/Top.h -> low/Gone.h"
    "src/top/Top.h -> <SDL.h>: top/ may not include an outside library"
    "5 include(s) or folder(s) break the layers")
  string(FIND "${all}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing report \"${expected}\" in:\n${all}")
  endif()
endforeach()
