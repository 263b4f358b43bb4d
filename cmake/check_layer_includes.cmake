# Fails when a source file of the core includes a header of a layer above its own. The layer
# link checks catch calls upward; this catches what links without a call: records, inline
# functions, templates.
#
#   cmake -DSOURCE_DIR=<project root> -DBITMAP_FILES=<stems> -P check_layer_includes.cmake
#
# BITMAP_FILES: the names without extension of the imaging/ files that make the bitmap layer.
cmake_minimum_required(VERSION 3.25)

# The layer of a path relative to the project root, from the lowest (0) up; -1 outside the core.
function(layer_of path result)
  get_filename_component(stem "${path}" NAME_WE)
  get_filename_component(folder "${path}" DIRECTORY)
  if(path MATCHES "^common/")
    set(layer 0)
  elseif(folder STREQUAL "imaging" AND stem IN_LIST BITMAP_FILES)
    set(layer 1)
  elseif(path MATCHES "^engine/codec/")
    set(layer 2)
  elseif(path MATCHES "^imaging/")
    set(layer 3)
  elseif(path MATCHES "^engine/")
    set(layer 4)
  elseif(path MATCHES "^sharing/")
    set(layer 5)
  elseif(path MATCHES "^batch/")
    set(layer 6)
  else()
    set(layer -1)
  endif()
  set(${result} ${layer} PARENT_SCOPE)
endfunction()

set(layerNames common bitmap codec imaging engine sharing batch)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/common/*" "${SOURCE_DIR}/imaging/*" "${SOURCE_DIR}/engine/*" "${SOURCE_DIR}/sharing/*"
     "${SOURCE_DIR}/batch/*")
list(FILTER sources INCLUDE REGEX "\\.(h|cpp)$")
set(violations "")
foreach(source IN LISTS sources)
  layer_of("${source}" sourceLayer)
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    layer_of("${header}" headerLayer)
    if(headerLayer GREATER sourceLayer)
      list(GET layerNames ${sourceLayer} sourceName)
      list(GET layerNames ${headerLayer} headerName)
      string(APPEND violations "  ${source} (${sourceName}) includes ${header} (${headerName})\n")
    endif()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "Includes against the layering, lowest first: common, bitmap, codec, "
                      "imaging, engine, sharing, batch\n${violations}")
endif()
