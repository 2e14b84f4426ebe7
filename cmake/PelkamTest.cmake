# The window tests' screen: offscreen, as large as a 4K monitor, so that the main window opens
# at its designed size at every display scale the tests try (it fits itself into a smaller one).
set(PELKAM_TEST_QPA "offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/test_screen.json")

# Every test runs with the four COM ports pointed away from real devices and without the
# system's serial ports (any other port number has no device); a test that needs a line points
# a port at a pseudo-terminal itself.
set(PELKAM_TEST_ENV
    PELKAM_COM1=/nonexistent/pelkam-com1
    PELKAM_COM2=/nonexistent/pelkam-com2
    PELKAM_COM3=/nonexistent/pelkam-com3
    PELKAM_COM4=/nonexistent/pelkam-com4
    PELKAM_NO_SYSTEM_PORTS=1
    QT_QPA_PLATFORM=${PELKAM_TEST_QPA})

# A hung test fails after two minutes instead of holding the whole run; the slowest ones,
# under ThreadSanitizer on two cores, take a few seconds.
set(PELKAM_TEST_TIMEOUT 120)

# Every test program, run by CTest or by hand, keeps its lock files (and those of the programs it
# starts) in a folder of its own, removed at its end, instead of the system's lock folder.
set(PELKAM_PRIVATE_LOCK_DIR_SOURCE ${CMAKE_SOURCE_DIR}/tests/support/private_lock_dir.cpp)

# pelkam_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib... [LABELS l...])
function(pelkam_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PELKAM_PRIVATE_LOCK_DIR_SOURCE})
  # Tests name their helpers from the top folder ("tests/support/...", "sim/...").
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name}
    PROPERTIES TIMEOUT ${PELKAM_TEST_TIMEOUT}
    DISCOVERY_TIMEOUT 30
    # Parameters are structs; their byte dumps would only make the names unreadable.
    NO_PRETTY_VALUES)
  # gtest_discover_tests flattens a list among its PROPERTIES, so of an ENVIRONMENT (or of the
  # LABELS) given there only the first item would arrive. The discovered tests (listed in
  # ${name}_TESTS) get both from a file that CTest reads after theirs.
  set(env_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(WRITE "${env_file}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${PELKAM_TEST_ENV}\"\n"
    "                      LABELS \"${T_LABELS}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${env_file}")
endfunction()
