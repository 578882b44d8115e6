# Run by CPack once every component is staged (CPACK_PRE_BUILD_SCRIPTS): gives
# each staged package a debian/shlibs.local naming our own libraries' packages,
# so that dpkg-shlibdeps turns a NEEDED libTevraCamera.so.0 into a dependency
# on libtevracamera0 as it does for any library of the system. CPack removes
# the debian/ directory again after running dpkg-shlibdeps, which it does only
# for packages with programs or libraries: the development package gets none.
foreach(component IN LISTS CPACK_TEVRA_ELF_COMPONENTS)
  set(dir ${CPACK_TEMPORARY_DIRECTORY}/${component})
  if(IS_DIRECTORY ${dir})
    configure_file(${CPACK_TEVRA_SHLIBS_LOCAL} ${dir}/debian/shlibs.local COPYONLY)
  else()
    message(FATAL_ERROR "no staged component ${component} in ${CPACK_TEMPORARY_DIRECTORY}")
  endif()
endforeach()
