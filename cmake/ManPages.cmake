# The manual pages of the programs (docs/man/<program>.1), compressed as Debian
# ships them and installed with their program's component. The tests
# docs.man_page_lists_help_options.* keep each page in step with --help.
find_program(TEVRA_GZIP gzip)
set(tevraManPages)
if(TARGET tevracam)
  list(APPEND tevraManPages "tevracam tools")
endif()
if(TARGET tevra-camsim)
  list(APPEND tevraManPages "tevra-camsim camsim")
endif()
foreach(entry IN LISTS tevraManPages)
  separate_arguments(entry)
  list(GET entry 0 program)
  list(GET entry 1 component)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${program}.1)
  if(TEVRA_GZIP)
    set(page ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
    # -n: no name or time stamp inside, so that the same page compresses to the same bytes.
    add_custom_command(OUTPUT ${page}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                       COMMAND ${TEVRA_GZIP} -9n -c ${source} > ${page}
                       DEPENDS ${source} VERBATIM)
  else()
    set(page ${source})
  endif()
  add_custom_target(man-${program} ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endforeach()
