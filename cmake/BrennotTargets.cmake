# Helpers that turn a source folder into a library, a test folder into a test
# executable and a benchmark folder into a benchmark executable. Sources are
# globbed, so adding a file needs no edit here.

set(BRENNOT_WARNINGS -Wall -Wextra)
# g++ 12's optimiser reports overlapping copies inside libstdc++'s own string
# concatenation ("literal" + std::string) that cannot happen; the warning only
# appears in optimised builds and says nothing about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND BRENNOT_WARNINGS -Wno-restrict)
endif()
if(BRENNOT_WERROR)
  list(APPEND BRENNOT_WARNINGS -Werror)
endif()

if(BRENNOT_SANITIZE AND BRENNOT_TSAN)
  message(FATAL_ERROR "BRENNOT_SANITIZE and BRENNOT_TSAN cannot be combined")
endif()
if(BRENNOT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(BRENNOT_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "BRENNOT_BUILD_FUZZ needs clang (scripts/fuzz sets it up)")
  endif()
  if(BRENNOT_SANITIZE OR BRENNOT_TSAN)
    message(FATAL_ERROR "BRENNOT_BUILD_FUZZ brings its own sanitizers")
  endif()
  # Every library is instrumented for coverage; only the fuzz executables
  # link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(BRENNOT_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# With Ninja, the moc step of a target reruns only when a file it read last
# time changes, so a Q_OBJECT class whose files a later build's glob finds
# would never be moc'ed and its target would fail to link. When a target's
# sources change, its moc step is made to run again.
function(brennot_moc_follows_sources target sources)
  string(SHA1 listed "${sources}")
  if(NOT listed STREQUAL "${BRENNOT_MOC_SOURCES_${target}}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    set(BRENNOT_MOC_SOURCES_${target} "${listed}" CACHE INTERNAL "")
  endif()
endfunction()

# brennot_library(<target> <folder under src> [LIBS ...] [QT])
# Files under a "ui" subfolder are left out; they belong to the Qt layer.
function(brennot_library target folder)
  cmake_parse_arguments(ARG "QT" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp")
  if(NOT ARG_QT)
    list(FILTER sources EXCLUDE REGEX "/src/${folder}/(.*/)?ui/")
  endif()
  if(sources)
    add_library(${target} STATIC ${sources})
    brennot_moc_follows_sources(${target} "${sources}")
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_compile_options(${target} PRIVATE ${BRENNOT_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# The environment every test and benchmark smoke run gets.
set(BRENNOT_TEST_ENV OMP_WAIT_POLICY=PASSIVE QT_QPA_PLATFORM=offscreen
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:history_size=7:suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")

# brennot_test(<name> <folder under tests> [LIBS ...] [ENV ...] [XVFB] [OWN_MAIN])
# One executable per folder, each test case registered with CTest.
# OWN_MAIN: the folder brings its own main() (for example to start Qt).
function(brennot_test name folder)
  cmake_parse_arguments(ARG "XVFB;OWN_MAIN" "" "LIBS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(exe test_${name})
  add_executable(${exe} ${sources})
  brennot_moc_follows_sources(${exe} "${sources}")
  target_compile_options(${exe} PRIVATE ${BRENNOT_WARNINGS})
  target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} brennot_testsupport GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${exe} PRIVATE GTest::gtest_main)
  endif()
  set(out "${PROJECT_BINARY_DIR}/test-output/${name}")
  file(MAKE_DIRECTORY "${out}")
  target_compile_definitions(${exe} PRIVATE
    BRENNOT_TEST_OUTPUT_DIR="${out}"
    BRENNOT_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  set(env ${BRENNOT_TEST_ENV} ${ARG_ENV})
  # Under the thread checker the window tests run several times slower and,
  # on a loaded machine, past the usual limit without being stuck.
  set(timeout 600)
  set(xvfb_timeout 900)
  if(BRENNOT_TSAN)
    set(timeout 1200)
    set(xvfb_timeout 1800)
  endif()
  if(ARG_XVFB)
    target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/support/KeepDriversLoaded.cpp")
    # OpenGL needs a real (virtual) X server; the whole executable runs under one.
    add_test(NAME ${exe} COMMAND xvfb-run -a $<TARGET_FILE:${exe}>)
    set_tests_properties(${exe} PROPERTIES ENVIRONMENT "${env}" LABELS "${name}" TIMEOUT ${xvfb_timeout})
    list(FILTER env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
    set_tests_properties(${exe} PROPERTIES ENVIRONMENT "${env}")
  else()
    # gtest_discover_tests cannot pass a list-valued ENVIRONMENT on (only its
    # first variable would be set), so the executable runs through env(1),
    # both for the test listing and for every test.
    set_property(TARGET ${exe} PROPERTY CROSSCOMPILING_EMULATOR env ${env})
    gtest_discover_tests(${exe}
      DISCOVERY_TIMEOUT 120
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS "${name}" TIMEOUT ${timeout})
  endif()
endfunction()

# brennot_bench(<name> <folder under bench> [LIBS ...] [OWN_MAIN])
function(brennot_bench name folder)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/bench/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(exe bench_${name})
  add_executable(${exe} ${sources})
  brennot_moc_follows_sources(${exe} "${sources}")
  target_compile_options(${exe} PRIVATE ${BRENNOT_WARNINGS})
  target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/bench" "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
  if(ARG_OWN_MAIN)
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  else()
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
  endif()
  if(BRENNOT_BUILD_TESTS)
    # With the tests, every benchmark also runs once, briefly, as a test: in
    # the sanitizer build that checks the benchmarked paths for memory errors
    # (its timings mean nothing there).
    add_test(NAME ${exe}_smoke COMMAND env ${BRENNOT_TEST_ENV} $<TARGET_FILE:${exe}> --benchmark_min_time=0.001)
    set_tests_properties(${exe}_smoke PROPERTIES LABELS "bench_smoke" TIMEOUT 600)
  endif()
endfunction()
