# Makes one gzipped manual page at build time (cmake -P), so that its OPTIONS
# section is always the program's own --help:
#   -DPROGRAM=<program> -DCONVERTER=<help_to_man> -DTEMPLATE=<page.1.in>
#   -DGENERATED_DIR=<version.txt, epoch.txt> -DOUTPUT=<page.1.gz>
get_filename_component(page ${OUTPUT} NAME_WLE)
get_filename_component(dir ${OUTPUT} DIRECTORY)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_FILE ${dir}/${page}.help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${rc})")
endif()
execute_process(COMMAND ${CONVERTER} ${TEMPLATE} ${dir}/${page}.help ${GENERATED_DIR}/version.txt
                        ${GENERATED_DIR}/epoch.txt ${dir}/${page}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "help_to_man failed for ${page}")
endif()
# Maximum compression and no name or time stamp in the header (what Debian asks).
execute_process(COMMAND gzip -9n -c ${dir}/${page} OUTPUT_FILE ${OUTPUT}.tmp RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${page}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
