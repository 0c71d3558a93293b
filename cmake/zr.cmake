# Helpers shared by the folder CMakeLists files.

set_property(GLOBAL PROPERTY ZR_MODULES "")

# Emscripten's toolchain does not name the rescanning link group; emcc reads
# the same start and end of a group as GNU ld does.
if(EMSCRIPTEN AND NOT CMAKE_CXX_LINK_GROUP_USING_RESCAN_SUPPORTED)
  set(CMAKE_CXX_LINK_GROUP_USING_RESCAN "LINKER:--start-group" "LINKER:--end-group")
  set(CMAKE_CXX_LINK_GROUP_USING_RESCAN_SUPPORTED TRUE)
endif()

# zr_module(<folder> [LIBS <extra libraries>] [EXCLUDE <file names>]): a
# static library zr_<folder> from every .cpp in the folder (not in
# sub-folders) but the excluded ones.
function(zr_module name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(x ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(NOT srcs)
    # A folder whose modules are still to come: keep the library so callers link.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/empty_${name}.cpp)
    file(WRITE ${empty} "// no modules yet\n")
    set(srcs ${empty})
  endif()
  add_library(zr_${name} STATIC ${srcs})
  target_include_directories(zr_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(zr_${name} PUBLIC ${ARG_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZR_MODULES zr_${name})
endfunction()

# zr_all: every instrument module in one rescanned link group.
function(zr_finish_modules)
  get_property(mods GLOBAL PROPERTY ZR_MODULES)
  list(REMOVE_ITEM mods zr_host)
  add_library(zr_all INTERFACE)
  string(REPLACE ";" "," group "${mods}")
  target_link_libraries(zr_all INTERFACE "$<LINK_GROUP:RESCAN,${group}>")
endfunction()

# zr_link_modules(<target> <folder>...): link a target against some modules
# only, as one rescanned group, so a test builds just what it needs.
function(zr_link_modules target)
  set(libs "")
  foreach(m ${ARGN})
    list(APPEND libs zr_${m})
  endforeach()
  string(REPLACE ";" "," group "${libs}")
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${group}>")
endfunction()
