# Enforces the layering of the source folders. qpx_check_layers takes the
# rooms from the bottom up; a room may include headers only from the rooms
# listed before it. Rooms joined by a comma ("undo,compose") stand side by side:
# each may use what lies below them, but not the other.
#
# A room is a folder; a file belongs to the deepest listed room that holds it,
# so "picture" holds picture/picture.h while picture/model/ is a room of its
# own. Every #include of every source and header is resolved the way the
# compiler finds it (beside the including file first, then from the source
# root, "../" taken apart), so a relative path cannot slip past. Checked at
# configure time: a stray include fails before anything compiles.

# The room of a path relative to the source root, or "" when no room holds it.
function(_qpx_room_of path rooms out)
  set(best "")
  set(best_length 0)
  foreach(room IN LISTS rooms)
    string(LENGTH "${room}" length)
    string(FIND "${path}" "${room}/" at)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best "${room}")
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

function(qpx_check_layers)
  # Level of each room: rooms of one argument share a level.
  set(rooms "")
  set(level 0)
  foreach(group IN LISTS ARGN)
    string(REPLACE "," ";" members "${group}")
    foreach(room IN LISTS members)
      list(APPEND rooms "${room}")
      string(REPLACE "/" "_" key "${room}")
      set(_level_${key} ${level})
    endforeach()
    math(EXPR level "${level} + 1")
  endforeach()

  set(violations "")
  foreach(room IN LISTS rooms)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS
         "${CMAKE_SOURCE_DIR}/${room}/*.h" "${CMAKE_SOURCE_DIR}/${room}/*.cpp")
    foreach(f IN LISTS files)
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${f}")
      _qpx_room_of("${rel}" "${rooms}" owner)
      if(NOT owner STREQUAL room)
        continue() # a deeper room holds it; it is checked there
      endif()
      string(REPLACE "/" "_" owner_key "${owner}")
      get_filename_component(dir "${f}" DIRECTORY)
      file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" target "${line}")
        if(EXISTS "${dir}/${target}")
          get_filename_component(resolved "${dir}/${target}" ABSOLUTE)
        elseif(EXISTS "${CMAKE_SOURCE_DIR}/${target}")
          get_filename_component(resolved "${CMAKE_SOURCE_DIR}/${target}" ABSOLUTE)
        else()
          continue() # a system or library header
        endif()
        file(RELATIVE_PATH used_rel "${CMAKE_SOURCE_DIR}" "${resolved}")
        _qpx_room_of("${used_rel}" "${rooms}" used)
        if(used STREQUAL "" OR used STREQUAL owner)
          continue()
        endif()
        string(REPLACE "/" "_" used_key "${used}")
        if(NOT _level_${used_key} LESS _level_${owner_key})
          list(APPEND violations
               "${rel} (room '${owner}') includes ${used_rel} (room '${used}'), which does not lie below it")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "Layer violation:\n  ${text}")
  endif()
endfunction()
