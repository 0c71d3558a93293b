# Writes the package's change log (Debian format, gzipped) for the version the
# build made (cmake -P): -DGENERATED_DIR=<version.txt, epoch.txt>
# -DMAINTAINER=<name <address>> -DOUTPUT=<changelog.gz>. Its date is the
# commit's, so the same commit makes the same file.
file(STRINGS ${GENERATED_DIR}/version.txt version LIMIT_COUNT 1)
file(STRINGS ${GENERATED_DIR}/epoch.txt epoch LIMIT_COUNT 1)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
get_filename_component(dir ${OUTPUT} DIRECTORY)
file(WRITE ${dir}/changelog
"zr40sim (${version}) unstable; urgency=medium

  * Built from the zr40sim source tree; its history lists the changes.

 -- ${MAINTAINER}  ${date}
")
execute_process(COMMAND gzip -9n -c ${dir}/changelog OUTPUT_FILE ${OUTPUT}.tmp RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed for the change log")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
