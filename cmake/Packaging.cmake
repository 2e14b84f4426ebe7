# Installation layout and the Debian package.
include(GNUInstallDirs)

foreach(program pelkam pelkam-code pelkam-devsim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # A stripped install (the package's) also drops the compiler's notes, as dh_strip does.
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  endif()
endforeach()

set(PELKAM_RES ${CMAKE_SOURCE_DIR}/src/res)
# The menu entry and what software centres show of it go by the program's desktop id.
install(FILES ${PELKAM_RES}/${PELKAM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Every size the icon folder has goes into the icon theme, as every one goes into the program.
file(GLOB PELKAM_ICONS CONFIGURE_DEPENDS ${PELKAM_RES}/icons/pelkam-*.png)
foreach(icon ${PELKAM_ICONS})
  string(REGEX MATCH "pelkam-([0-9]+)\\.png$" _ "${icon}")
  if(CMAKE_MATCH_1)
    install(FILES ${icon}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${CMAKE_MATCH_1}x${CMAKE_MATCH_1}/apps
            RENAME pelkam.png)
  endif()
endforeach()
# Manual pages and the changelog are installed compressed, without name or time stamp in the
# gzip header so that two builds give the same bytes.
find_program(PELKAM_GZIP gzip REQUIRED)
set(PELKAM_COMPRESSED)
function(pelkam_install_gzipped source destination)
  get_filename_component(name ${source} NAME)
  set(copy ${CMAKE_BINARY_DIR}/compressed/${name})
  set(output ${copy}.gz)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
                     COMMAND ${PELKAM_GZIP} -9nf ${copy}
                     DEPENDS ${source} VERBATIM)
  install(FILES ${output} DESTINATION ${destination})
  set(PELKAM_COMPRESSED ${PELKAM_COMPRESSED} ${output} PARENT_SCOPE)
endfunction()

file(GLOB PELKAM_MAN_PAGES ${CMAKE_SOURCE_DIR}/man/*.1)
foreach(page ${PELKAM_MAN_PAGES})
  pelkam_install_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# A native package keeps its history in changelog.gz; its newest entry is this version.
set(PELKAM_CHANGELOG ${CMAKE_SOURCE_DIR}/cmake/changelog)
file(STRINGS ${PELKAM_CHANGELOG} newest LIMIT_COUNT 1)
string(REGEX MATCH "^pelkam \\(([^)]*)\\)" _ "${newest}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The newest entry of cmake/changelog is version \"${CMAKE_MATCH_1}\", "
                      "the project's is ${PROJECT_VERSION}: add an entry for it.")
endif()
pelkam_install_gzipped(${PELKAM_CHANGELOG} ${CMAKE_INSTALL_DOCDIR})

# The changelog's entries as AppStream releases, newest first as the changelog has them: the
# version, the day of the entry and its items. A new entry is in the software centres' list with
# the next configure.
function(pelkam_changelog_releases changelog out)
  # A ";" would split CMake's list of lines: it stands in as a control character until the item
  # is written out.
  string(ASCII 1 semicolon)
  file(READ ${changelog} text)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(xml "")
  set(items "")
  set(item "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^pelkam \\(([^)]*)\\)")
      set(version ${CMAKE_MATCH_1})
    elseif(line MATCHES "^  \\* (.*)$")
      if(item)
        list(APPEND items "${item}")
      endif()
      set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^    +(.*)$")
      string(APPEND item " ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- .*  [A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9]+) ")
      set(day ${CMAKE_MATCH_1})
      list(FIND months ${CMAKE_MATCH_2} month)
      math(EXPR month "${month} + 1")
      string(LENGTH "${day}" n)
      if(n EQUAL 1)
        set(day 0${day})
      endif()
      if(month LESS 10)
        set(month 0${month})
      endif()
      if(item)
        list(APPEND items "${item}")
      endif()
      string(APPEND xml "    <release version=\"${version}\" date=\"${CMAKE_MATCH_3}-${month}-${day}\">\n"
                        "      <description>\n        <ul>\n")
      foreach(text IN LISTS items)
        string(REPLACE "&" "&amp;" text "${text}")
        string(REPLACE "<" "&lt;" text "${text}")
        string(REPLACE ">" "&gt;" text "${text}")
        string(REPLACE "${semicolon}" ";" text "${text}")
        string(APPEND xml "          <li>${text}</li>\n")
      endforeach()
      string(APPEND xml "        </ul>\n      </description>\n    </release>\n")
      set(items "")
      set(item "")
    endif()
  endforeach()
  string(REGEX REPLACE "\n$" "" xml "${xml}")
  set(${out} "${xml}" PARENT_SCOPE)
endfunction()
pelkam_changelog_releases(${PELKAM_CHANGELOG} PELKAM_RELEASES)
set(PELKAM_METAINFO ${CMAKE_BINARY_DIR}/${PELKAM_APP_ID}.metainfo.xml)
configure_file(${PELKAM_RES}/${PELKAM_APP_ID}.metainfo.xml.in ${PELKAM_METAINFO} @ONLY)
install(FILES ${PELKAM_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
add_custom_target(pelkam-compressed ALL DEPENDS ${PELKAM_COMPRESSED})

# The copyright file in Debian's machine-readable format, with the text of LICENSE.
function(pelkam_write_copyright output)
  file(READ ${CMAKE_SOURCE_DIR}/LICENSE text)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${text}")
  set(holder ${CMAKE_MATCH_1})
  string(FIND "${text}" "Permission is hereby granted" start)
  string(SUBSTRING "${text}" ${start} -1 text)
  string(STRIP "${text}" text)
  # Continuation lines start with a space; an empty line is written as " .".
  string(REPLACE "\n" "\n " text "${text}")
  string(REPLACE "\n \n" "\n .\n" text "${text}")
  file(CONFIGURE OUTPUT ${output} @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${holder}
License: MIT
 ${text}
")
endfunction()
pelkam_write_copyright(${CMAKE_BINARY_DIR}/copyright)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelkam)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(PELKAM_MAINTAINER "Pelkam developers <pelkam@example.org>" CACHE STRING
    "The package's Maintainer field, \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT "${PELKAM_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "program the recording timer of a video cassette recorder")
# Each line of the long description goes out with a leading space; Debian allows 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Pelkam composes recording-timer entries in a Japanese dialog, checks them,"
       "keeps them in a list and sends each as a timer code to an interface device"
       "on a serial port. Includes pelkam-code (encode, decode and check timer"
       "codes) and pelkam-devsim (a simulated device on a pseudo-terminal).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The build keeps its debug information; the package does not need it.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt libraries come from shlibdeps; the platform plugin, Qt's Japanese translations (the
# stock buttons and menus) and a Japanese font are not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, fonts-noto-cjk | fonts-ipafont-gothic")
# A Wayland session without X11 (no XWayland) needs Qt's Wayland platform plugin; on X11 it is
# not needed, hence recommended rather than depended on.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)

# The package, unpacked into a scratch root, must run on its own.
if(PELKAM_BUILD_GUI AND NOT PELKAM_SANITIZE AND TARGET pelkam AND TARGET pelkam-devsim
   AND EXISTS ${CMAKE_SOURCE_DIR}/man/pelkam-code.1)
  add_test(NAME package_unpacks_and_runs
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/package-test.sh ${CMAKE_BINARY_DIR}
                   "$<${PELKAM_HARDENED}:--hardened>")
  set_tests_properties(package_unpacks_and_runs PROPERTIES
                       RUN_SERIAL TRUE LABELS package TIMEOUT 600
                       ENVIRONMENT "${PELKAM_TEST_ENV}")
endif()
