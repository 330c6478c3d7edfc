# Build step: a manual page from its scdoc source, compressed as Debian keeps manual pages.
# Usage: cmake -DSCDOC=<scdoc> -DSOURCE=<page.scd> -DPAGE=<page> -P manual_page.cmake, which writes <page>.gz.
execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${PAGE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scdoc could not read ${SOURCE}")
endif()
# -n leaves the name and time out of the archive, so the same page always gives the same bytes.
execute_process(COMMAND gzip -9nf ${PAGE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${PAGE}")
endif()
