# Installation layout and the Debian package.
include(GNUInstallDirs)

foreach(program pelkam pelkam-code pelkam-devsim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(PELKAM_RES ${CMAKE_SOURCE_DIR}/src/res)
if(EXISTS ${PELKAM_RES}/pelkam.desktop)
  install(FILES ${PELKAM_RES}/pelkam.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
foreach(size 16 32 48 256)
  if(EXISTS ${PELKAM_RES}/icons/pelkam-${size}.png)
    install(FILES ${PELKAM_RES}/icons/pelkam-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME pelkam.png)
  endif()
endforeach()
file(GLOB PELKAM_MAN_PAGES ${CMAKE_SOURCE_DIR}/man/*.1)
if(PELKAM_MAN_PAGES)
  install(FILES ${PELKAM_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelkam)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Pelkam developers <pelkam@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "program the recording timer of a video cassette recorder")
set(CPACK_PACKAGE_DESCRIPTION
    "Pelkam composes recording-timer entries in a Japanese dialog, checks them, keeps them in a\nlist and sends each as a timer code to an interface device on a serial port. Includes\npelkam-code (encode, decode and check timer codes) and pelkam-devsim (a simulated device\non a pseudo-terminal).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The build keeps its debug information; the package does not need it.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt libraries come from shlibdeps; the platform plugin and a Japanese font are not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-noto-cjk | fonts-ipafont-gothic")
include(CPack)

# The package, unpacked into a scratch root, must run on its own.
if(PELKAM_BUILD_GUI AND NOT PELKAM_SANITIZE AND TARGET pelkam AND TARGET pelkam-devsim
   AND EXISTS ${CMAKE_SOURCE_DIR}/man/pelkam-code.1)
  add_test(NAME package_unpacks_and_runs
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/package-test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_unpacks_and_runs PROPERTIES
                       RUN_SERIAL TRUE LABELS package TIMEOUT 600
                       ENVIRONMENT "${PELKAM_TEST_ENV}")
endif()
