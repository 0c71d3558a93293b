# Helpers shared by the folder CMakeLists files.

set_property(GLOBAL PROPERTY ZR_MODULES "")

# zr_module(<folder> [LIBS <extra libraries>]): a static library zr_<folder>
# from every .cpp in the folder (not in sub-folders).
function(zr_module name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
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
