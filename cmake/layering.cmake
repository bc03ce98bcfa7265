# The layering check runs before any library builds (each depends on `layering_check`), and
# again whenever a source of a layered folder changes, so that a broken layering fails the build.
include(${CMAKE_SOURCE_DIR}/cmake/Layers.cmake)
set(layered_sources)
foreach(layer IN LISTS RENOVATION_LAYERS)
  file(GLOB_RECURSE layer_sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${layer}/*.h ${CMAKE_SOURCE_DIR}/${layer}/*.hpp
    ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
  list(APPEND layered_sources ${layer_sources})
endforeach()
set(LAYERING_STAMP ${CMAKE_BINARY_DIR}/layering.stamp)
add_custom_command(
  OUTPUT ${LAYERING_STAMP}
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${LAYERING_STAMP}
    -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayering.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/CheckLayering.cmake ${CMAKE_SOURCE_DIR}/cmake/Layers.cmake
    ${layered_sources}
  COMMENT "Checking the include layering"
  VERBATIM)
add_custom_target(layering_check DEPENDS ${LAYERING_STAMP})
