# Build rules shared by every unit of the tree. Sources include headers by their path from the
# project root ("GameEngine/Common/System/AsciiString.h").

# Engine code targets x86-64-v3 (AVX2); only the processor check is built for plain x86-64.
set(ORVANE_ENGINE_ARCH -march=x86-64-v3)

function(orvane_engine_flags target)
  target_compile_options(${target} PRIVATE ${ORVANE_ENGINE_ARCH})
endfunction()

# Precompiled headers: the standard headers most sources include, and for test and benchmark
# programs their framework's header. Every target compiles its own (one per target, so each matches
# that target's flags exactly); building one costs about as much as reading those headers twice, so
# only targets of three or more compiler runs (unity batches, or files without unity) get one. A
# source keeps its own includes, so it still builds without them (-DORVANE_PRECOMPILED_HEADERS=OFF
# checks that).
set(ORVANE_PCH_STANDARD
  <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
  <limits> <map> <memory> <optional> <set> <string> <string_view> <unordered_map> <utility> <vector>)

function(orvane_precompile target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources runs)
  get_target_property(unity ${target} UNITY_BUILD)
  if(unity)
    if(ORVANE_UNITY_BATCH_SIZE EQUAL 0)
      set(runs 1)
    else()
      math(EXPR runs "(${runs} + ${ORVANE_UNITY_BATCH_SIZE} - 1) / ${ORVANE_UNITY_BATCH_SIZE}")
    endif()
  endif()
  if(ORVANE_PRECOMPILED_HEADERS AND runs GREATER_EQUAL 3)
    # C++ sources only (a C source gets no precompiled header); $<ANGLE-R> keeps the header's
    # closing bracket from ending the generator expression.
    list(TRANSFORM ORVANE_PCH_STANDARD REPLACE "^<(.+)>$" "$<$<COMPILE_LANGUAGE:CXX>:<\\1$<ANGLE-R>>" OUTPUT_VARIABLE headers)
    list(TRANSFORM ARGN REPLACE "^<(.+)>$" "$<$<COMPILE_LANGUAGE:CXX>:<\\1$<ANGLE-R>>" OUTPUT_VARIABLE extra)
    target_precompile_headers(${target} PRIVATE ${headers} ${extra})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      # Without time stamps of the headers in it, the same header gives the same file in every
      # clone, so the compiler cache hits on what includes it.
      target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
    endif()
  endif()
endfunction()

# Unity builds: each target's sources are compiled in batches of a few files, so the headers they
# share are read and their inline code generated once per batch. Names at file scope (anonymous
# namespaces and static functions included) must therefore be unique within a target.
set(ORVANE_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build (0: a whole target at once)")
function(orvane_unity target)
  if(ORVANE_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVANE_UNITY_BATCH_SIZE})
  endif()
endfunction()

# orvane_library(<name> [SHARED] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# In a fuzz build libraries are still built, but only as far as the fuzzers pull them in.
function(orvane_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    return() # a folder whose first sources are still being written
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  if(ORVANE_FUZZ)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  orvane_engine_flags(${name})
  orvane_unity(${name})
  orvane_precompile(${name})
endfunction()

# Programs that link the game logic also link the compiled part of its test harness
# (Tests/Support): a static library, so only the harness objects a program uses are linked in.
function(orvane_logic_test_support target deps)
  if("GameLogic" IN_LIST deps)
    target_link_libraries(${target} PRIVATE LogicTestSupport)
  endif()
endfunction()

# Where each test runs, so that CI compiles no test program twice. GPU tests (label "gpu"), runs of
# the built programs as child processes ("program") and multi-process matches ("net-e2e",
# "net-e2e-full") run in the normal build only: they test the programs as shipped, and a program
# started under the sanitizers takes minutes. Every other test is a unit test (label "unit"): the
# sanitizer build compiles and runs it. A build compiles the test programs of the other kind only
# when asked for them by name; ORVANE_UNIT_TESTS_IN_NORMAL_BUILD puts the unit tests back into a
# normal build's default target. The thread-sanitizer build names the programs it builds.
set(ORVANE_NORMAL_BUILD_LABELS gpu program net-e2e net-e2e-full)

# orvane_test_labels(<out> [labels...]): the labels with "unit" added when none of them keeps the
# test to the normal build.
function(orvane_test_labels out)
  set(labels ${ARGN})
  set(normal_build_only OFF)
  foreach(label IN LISTS ORVANE_NORMAL_BUILD_LABELS)
    if(label IN_LIST labels)
      set(normal_build_only ON)
    endif()
  endforeach()
  if(NOT normal_build_only)
    list(APPEND labels unit)
  endif()
  set(${out} ${labels} PARENT_SCOPE)
endfunction()

# orvane_test_program(<target> [labels...]): leaves a test program (or a program or library only its
# tests use) out of the default target of the builds its tests do not run in.
function(orvane_test_program target)
  orvane_test_labels(labels ${ARGN})
  if("unit" IN_LIST labels)
    set(excluded OFF)
    if(NOT ORVANE_SANITIZE AND NOT ORVANE_TSAN AND NOT ORVANE_UNIT_TESTS_IN_NORMAL_BUILD)
      set(excluded ON)
    endif()
  else()
    set(excluded ${ORVANE_SANITIZE})
  endif()
  if(excluded)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# GPU tests open windows, read the screen back and move the pointer, each on a virtual X server of its
# own (Tests/Support/own_display.sh), so they run beside each other and beside the other tests.
set(ORVANE_OWN_DISPLAY sh ${CMAKE_SOURCE_DIR}/Tests/Support/own_display.sh)

# orvane_gpu_add_test(<name> <program target> [arguments...]): a test running that program on a
# display of its own.
function(orvane_gpu_add_test name program)
  add_test(NAME ${name} COMMAND ${ORVANE_OWN_DISPLAY} $<TARGET_FILE:${program}> ${ARGN})
endfunction()

# orvane_test(<name> SOURCES ... DEPS ... [LABELS ...] [ENV ...])
# One GoogleTest executable per library, registered with CTest as one test.
function(orvane_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS;ENV" ${ARGN})
  if(ORVANE_FUZZ OR NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  orvane_test_labels(ARG_LABELS ${ARG_LABELS})
  orvane_test_program(${name} ${ARG_LABELS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads
                                        TestCrashFolder)
  # GPU tests save what they read back as PNG pictures (Tests/Support/ShotCheck.h).
  if("gpu" IN_LIST ARG_LABELS)
    find_package(PNG REQUIRED)
    target_link_libraries(${name} PRIVATE PNG::PNG)
  endif()
  orvane_logic_test_support(${name} "${ARG_DEPS}")
  orvane_engine_flags(${name})
  # A test program's own sources are mostly set-up and checks around calls into the libraries, which
  # keep the build's optimisation: they compile at -O1 in the normal build and without optimisation
  # in the sanitizer build, which roughly halves their compile time there and changes no report.
  # Nor do they carry the fuzzers' coverage counters (a quarter of their compile time), which only
  # the libraries' code needs.
  if(ORVANE_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
    if(ORVANE_FUZZERS)
      target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
    endif()
  elseif(NOT ORVANE_TSAN)
    target_compile_options(${name} PRIVATE -O1)
  endif()
  orvane_unity(${name})
  orvane_precompile(${name} <gtest/gtest.h>)
  if("gpu" IN_LIST ARG_LABELS)
    orvane_gpu_add_test(${name} ${name} --gtest_brief=1)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  endif()
  set_tests_properties(${name} PROPERTIES
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    ENVIRONMENT "ORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};SDL_AUDIODRIVER=dummy;${ARG_ENV}")
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# orvane_window_gpu_test(<name> SOURCES ... DEPS ...)
# A GPU test (label "gpu") on Mesa's CPU Vulkan renderer under the virtual X server, reading back
# what its window shows. The ICD is pinned so a developer's own graphics card never changes the
# results; the program lives beside the shader compiler the Vulkan back end loads from its own
# folder; like every GPU test it holds the virtual display while it runs (see orvane_test).
function(orvane_window_gpu_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(X11 REQUIRED)
  orvane_test(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} X11::X11 LABELS gpu
    ENV "VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json")
  if(TARGET ${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/Main)
    add_dependencies(${name} orvane_hlsl)
  endif()
endfunction()

# orvane_benchmark(<name> SOURCES ... DEPS ...)
function(orvane_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ORVANE_FUZZ OR NOT ORVANE_BENCHMARKS OR NOT benchmark_FOUND OR NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
  orvane_logic_test_support(${name} "${ARG_DEPS}")
  orvane_engine_flags(${name})
  orvane_precompile(${name} <benchmark/benchmark.h>)
endfunction()

# orvane_fuzz(<name> SOURCES ... DEPS ...)
# Built only in clang sanitizer builds; CTest runs each one for a few seconds (label "fuzz") with its
# seed corpus Fuzz/Corpus/<name>/ and dictionary Fuzz/Dictionaries/<name>.dict; scripts/fuzz.sh runs
# them all for longer.
function(orvane_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ORVANE_FUZZERS OR NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Threads::Threads)
  orvane_logic_test_support(${name} "${ARG_DEPS}")
  orvane_engine_flags(${name})
  set_property(GLOBAL APPEND PROPERTY ORVANE_FUZZERS ${name})
  set(found ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${found})
  set(dictionary)
  if(EXISTS ${CMAKE_SOURCE_DIR}/Fuzz/Dictionaries/${name}.dict)
    set(dictionary -dict=${CMAKE_SOURCE_DIR}/Fuzz/Dictionaries/${name}.dict)
  endif()
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=15 -timeout=5 -rss_limit_mb=2048 -print_final_stats=0 ${dictionary}
            ${found} ${CMAKE_SOURCE_DIR}/Fuzz/Corpus/${name})
  set_tests_properties(${name} PROPERTIES LABELS fuzz WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
