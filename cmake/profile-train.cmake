# Runs the instrumented benchmark once on fresh counts and hands the counts of each object to
# the optimised object of the same source: CMakeFiles/<training target>.dir/PATH.gcda becomes
# CMakeFiles/<target>.dir/PATH.gcda. Called by profile-build.cmake.
file(GLOB_RECURSE old_counts "${BINARY_DIR}/CMakeFiles/*.gcda")
if(old_counts)
    file(REMOVE ${old_counts})
endif()

execute_process(COMMAND ${EMULATOR} ${BENCH} ${DEPTH} ${POSITIONS}
                OUTPUT_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "profile training run failed (${status}): ${output}")
endif()
string(REGEX MATCH "total_nodes [0-9]+" total "${output}")
message(STATUS "profile training: depth ${DEPTH}, ${total}")

foreach(pair "ombrix_engine_training.dir;ombrix_engine.dir"
             "ombrix-bench-training.dir;ombrix-bench.dir")
    list(GET pair 0 from)
    list(GET pair 1 to)
    file(GLOB_RECURSE counts RELATIVE "${BINARY_DIR}/CMakeFiles/${from}"
         "${BINARY_DIR}/CMakeFiles/${from}/*.gcda")
    if(NOT counts)
        message(FATAL_ERROR "the training run wrote no counts under CMakeFiles/${from}")
    endif()
    foreach(count ${counts})
        configure_file("${BINARY_DIR}/CMakeFiles/${from}/${count}"
                       "${BINARY_DIR}/CMakeFiles/${to}/${count}" COPYONLY)
    endforeach()
endforeach()
file(TOUCH ${STAMP})
