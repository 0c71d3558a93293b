# zr_embed(<target> <prefix> <files>...): builds the files into <target> as
# byte arrays, at build time, in the order given. The generated source defines
#   extern const EmbeddedFile <prefix>_files[];  extern const size_t <prefix>_count;
# with EmbeddedFile from cmake/embedded_file.h (name, data, size).
function(zr_embed target prefix)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${prefix}_embedded.cpp)
  string(REPLACE ";" "|" files "${ARGN}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DPREFIX=${prefix} "-DFILES=${files}"
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake
    DEPENDS ${ARGN} ${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake
    COMMENT "Embedding ${prefix} files"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/cmake)
endfunction()
