# Checks the include layering of a source tree; fails on any include of a later folder's header
# and on any third-party header included outside `engine`.
#
#   cmake -DROOT=<tree> [-DSTAMP=<file>] -P CheckLayering.cmake
#
# An include names a folder by its first path element (`#include "folder/..."`, or with angle
# brackets); the order is in Layers.cmake. STAMP, when
# given, is written after a clean pass so that a build reruns the check only on change.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayering: give the tree to check with -DROOT=<folder>")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
if(STAMP)
  file(REMOVE ${STAMP})
endif()

# Headers of the libraries the platform layer wraps.
set(third_party_pattern
  "^(bullet/|btBullet|BulletCollision/|BulletDynamics/|LinearMath/|recastnavigation/|Recast|Detour|openssl/|zip\\.h|zipconf\\.h|SDL|epoxy/|spdlog/|GL/|GLES)")

set(problems)
set(rank 0)
foreach(layer IN LISTS RENOVATION_LAYERS)
  file(GLOB_RECURSE files LIST_DIRECTORIES false
    ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.hpp ${ROOT}/${layer}/*.cpp)
  list(SORT files)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH name ${ROOT} ${file})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*[<\"]([A-Za-z0-9_]+)/([^>\"]*)[>\"]")
        set(target ${CMAKE_MATCH_1})
        list(FIND RENOVATION_LAYERS ${target} target_rank)
        if(target_rank GREATER rank)
          list(APPEND problems
            "${name}: includes \"${target}/${CMAKE_MATCH_2}\" of the higher folder ${target}")
        endif()
      endif()
      if(NOT layer STREQUAL "engine" AND line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        set(header ${CMAKE_MATCH_1})
        if(header MATCHES "${third_party_pattern}")
          list(APPEND problems
            "${name}: includes the third-party header <${header}> outside engine/")
        endif()
      endif()
    endforeach()
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

if(problems)
  list(LENGTH problems count)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR
    "Layering broken (${count}; order: ${RENOVATION_LAYERS}):\n  ${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
