# Fails when a source file includes a header of a layer above its own. The layer link checks
# catch calls upward; this catches what links without a call: records, inline functions,
# templates. One folder is one layer.
#
#   cmake -DSOURCE_DIR=<project root> -P check_layer_includes.cmake
cmake_minimum_required(VERSION 3.25)

# The folders from the lowest layer up. Sharing and batch sit above the engine; the editor uses
# the batch (its worker runs profiles over folders); the program is the top.
set(layerFolders common bitmap codec imaging engine sharing batch editor app)

# The layer of a path relative to the project root, as an index into layerFolders; -1 outside
# them (system headers, tests).
function(layer_of path result)
  set(layer -1)
  if(path MATCHES "^([a-z_]+)/")
    list(FIND layerFolders "${CMAKE_MATCH_1}" layer)
  endif()
  set(${result} ${layer} PARENT_SCOPE)
endfunction()

set(globs "")
foreach(folder IN LISTS layerFolders)
  list(APPEND globs "${SOURCE_DIR}/${folder}/*")
endforeach()
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" ${globs})
list(FILTER sources INCLUDE REGEX "\\.(h|cpp)$")
set(violations "")
foreach(source IN LISTS sources)
  layer_of("${source}" sourceLayer)
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    layer_of("${header}" headerLayer)
    if(headerLayer GREATER sourceLayer)
      list(GET layerFolders ${sourceLayer} sourceName)
      list(GET layerFolders ${headerLayer} headerName)
      string(APPEND violations "  ${source} (${sourceName}) includes ${header} (${headerName})\n")
    endif()
  endforeach()
endforeach()
if(violations)
  string(REPLACE ";" ", " order "${layerFolders}")
  message(FATAL_ERROR "Includes against the layering, lowest first: ${order}\n${violations}")
endif()
