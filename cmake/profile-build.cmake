# The profile build: an instrumented copy of the engine and the benchmark runs the bench
# positions, and the engine library and the tools are then compiled with the counts it wrote
# (GCC's -fprofile-use) and optimised again at link time. Included by CMakeLists.txt when
# OMBRIX_PGO is on, after the engine and tool targets exist.
include(CheckIPOSupported)
check_ipo_supported()

# 1. The instrumented twins. GCC writes each object's counts beside it (NAME.cpp.gcda).
add_library(ombrix_engine_training STATIC EXCLUDE_FROM_ALL ${ENGINE_SOURCES})
target_include_directories(ombrix_engine_training PUBLIC src)
target_link_libraries(ombrix_engine_training PUBLIC Threads::Threads)
add_executable(ombrix-bench-training EXCLUDE_FROM_ALL tools/bench.cpp)
target_link_libraries(ombrix-bench-training PRIVATE ombrix_engine_training)
# The same definitions as the targets they stand for, so that they compile the same code.
target_compile_definitions(ombrix_engine_training
                           PUBLIC $<TARGET_PROPERTY:ombrix_engine,COMPILE_DEFINITIONS>)
target_compile_definitions(ombrix-bench-training
                           PRIVATE $<TARGET_PROPERTY:ombrix-bench,COMPILE_DEFINITIONS>)
foreach(target ombrix_engine_training ombrix-bench-training)
    target_compile_options(${target} PRIVATE -fprofile-generate)
    target_link_options(${target} PRIVATE -fprofile-generate)
endforeach()

# 2. The training run: the benchmark's positions at a depth that visits every kind of node,
# its counts copied to where the optimised objects of the same sources look for them.
set(OMBRIX_PGO_DEPTH 6 CACHE STRING "Depth of the profile build's training run")
set(profile_stamp ${CMAKE_BINARY_DIR}/profile-trained.stamp)
add_custom_command(
    OUTPUT ${profile_stamp}
    COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${CMAKE_BINARY_DIR}
            -DBENCH=$<TARGET_FILE:ombrix-bench-training>
            "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DDEPTH=${OMBRIX_PGO_DEPTH}
            -DPOSITIONS=${CMAKE_SOURCE_DIR}/tools/bench-positions.txt -DSTAMP=${profile_stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/profile-train.cmake
    DEPENDS ombrix-bench-training ${CMAKE_SOURCE_DIR}/tools/bench-positions.txt
            ${CMAKE_SOURCE_DIR}/cmake/profile-train.cmake
    COMMENT "Training the profile build on the benchmark positions"
    VERBATIM)
add_custom_target(ombrix-profile DEPENDS ${profile_stamp})

# 3. The optimised targets wait for the counts. Functions the training never ran are
# optimised as usual rather than for size (-fprofile-partial-training): the straightforward
# forms and the protocol code keep their speed. A small function that the instrumented build
# had folded into its callers before counting has no counts of its own: -fprofile-correction
# lets GCC estimate them instead of reporting each one.
foreach(target ombrix_engine ombrix-bench ombrix-bench-reference pbrain-ombrix)
    add_dependencies(${target} ombrix-profile)
    target_compile_options(${target} PRIVATE -fprofile-use -fprofile-partial-training
                                             -fprofile-correction -Wno-missing-profile)
    set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
endforeach()
# The link-time pass of every program that links the engine (the tests too) would report the
# functions that the training build had folded into their callers.
target_link_options(ombrix_engine INTERFACE -Wno-missing-profile)
