# The program's version: the project version, and where the source is a git
# checkout that is not exactly at the tag v<project version>, the commit it
# was built from: 0.2.0+git20250301.1a2b3c4d5e (and .dirty with local changes).
# The "+" keeps the form a valid Debian version that sorts after the release.
#
# Run as a script at every build (cmake -P) with ZR_SOURCE_DIR, ZR_BASE_VERSION
# and ZR_OUT_DIR; writes, only when they change, so nothing rebuilds needlessly:
#   zr_version.h   #define ZR_VERSION "..." for --version
#   version.txt    the version alone, read by the package configuration
#   epoch.txt      the commit time in seconds (SOURCE_DATE_EPOCH for the manual
#                  pages and the change log, so the package is reproducible)

function(zr_compute_version source_dir base out_version out_epoch)
  set(version ${base})
  set(epoch 0)
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${source_dir}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} describe --tags --match "v[0-9]*"
                            --dirty=+dirty --always --abbrev=10
                    OUTPUT_VARIABLE describe RESULT_VARIABLE rc_describe
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch_out RESULT_VARIABLE rc_epoch
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(rc_describe EQUAL 0 AND rc_epoch EQUAL 0)
      set(epoch ${epoch_out})
      if(NOT describe STREQUAL "v${base}")
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} rev-parse --short=10 HEAD
                        OUTPUT_VARIABLE hash OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
                                ${GIT_EXECUTABLE} -C ${source_dir} log -1 --format=%cd --date=format-local:%Y%m%d
                        OUTPUT_VARIABLE day OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        set(version "${base}+git${day}.${hash}")
        if(describe MATCHES "\\+dirty$")
          string(APPEND version ".dirty")
        endif()
      endif()
    endif()
  endif()
  set(${out_version} ${version} PARENT_SCOPE)
  set(${out_epoch} ${epoch} PARENT_SCOPE)
endfunction()

function(zr_write_if_changed path content)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  zr_compute_version(${ZR_SOURCE_DIR} ${ZR_BASE_VERSION} version epoch)
  zr_write_if_changed(${ZR_OUT_DIR}/zr_version.h
    "// Made by cmake/version.cmake at every build; the version comes from the project and git.\n#pragma once\n#define ZR_VERSION \"${version}\"\n")
  zr_write_if_changed(${ZR_OUT_DIR}/version.txt "${version}\n")
  zr_write_if_changed(${ZR_OUT_DIR}/epoch.txt "${epoch}\n")
endif()
