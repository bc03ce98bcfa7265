# The game's own code: one static library per folder, each linking only the folder below it
# (the order of cmake/Layers.cmake). A folder without sources yet is an interface library so that
# the chain stays whole. Every library waits for the layering check. `game` is the whole game, for
# programs that run it.
set(GAME_FOLDERS ${RENOVATION_LAYERS})
list(REMOVE_ITEM GAME_FOLDERS engine app)
set(below engine)
foreach(folder IN LISTS GAME_FOLDERS)
  file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(folder_sources)
    add_library(${folder} STATIC ${folder_sources})
    target_link_libraries(${folder} PUBLIC ${below})
  else()
    add_library(${folder} INTERFACE)
    target_link_libraries(${folder} INTERFACE ${below})
  endif()
  add_dependencies(${folder} layering_check)
  set(below ${folder})
endforeach()
add_library(game INTERFACE)
target_link_libraries(game INTERFACE screens)
