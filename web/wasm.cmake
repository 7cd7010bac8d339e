# The browser build (Emscripten): the benchmark for node, the JavaScript package and the site,
# whose engine is that package in its Web Worker. Included by the top-level CMakeLists.txt under Emscripten.
# The wasm preset sets NODE_PATH=/usr/share/nodejs: Debian's Emscripten runs its JavaScript
# optimiser (which needs acorn, from Debian's node-acorn) with whatever node is on the PATH.

# Single-threaded WebAssembly: the Web Worker is the brain's worker (see web_brain.cpp), so
# no SharedArrayBuffer and no special server headers are needed. The search gets the 8 MB
# stack that a thread has by default on Linux.
set(OMBRIX_WASM_LINK_OPTIONS -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=8388608)

# The native brain, the reference benchmark and the analysis tool have no use here.
set_target_properties(pbrain-ombrix ombrix-bench-reference ombrix-analyse
                      PROPERTIES EXCLUDE_FROM_ALL ON)

# Two builds of everything: plain WebAssembly, and with WebAssembly SIMD (-msimd128: the score
# lanes and the byte tables become v128 operations) for the engines that have it. The page's
# package picks one by feature detection; the benchmark and the tests run both.
get_target_property(OMBRIX_ENGINE_SOURCES ombrix_engine SOURCES)
add_library(ombrix_engine_simd STATIC ${OMBRIX_ENGINE_SOURCES})
get_target_property(OMBRIX_ANALYSIS_SOURCES ombrix_analysis SOURCES)
add_library(ombrix_analysis_simd STATIC ${OMBRIX_ANALYSIS_SOURCES})
target_link_libraries(ombrix_analysis_simd PUBLIC ombrix_engine_simd)
foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS INTERFACE_INCLUDE_DIRECTORIES
                 INTERFACE_COMPILE_DEFINITIONS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(value ombrix_engine ${property})
    if(value)
        set_property(TARGET ombrix_engine_simd PROPERTY ${property} "${value}")
    endif()
endforeach()
target_compile_options(ombrix_engine_simd PUBLIC -msimd128)

# ombrix-bench.js and ombrix-bench-simd.js: `node build/wasm/ombrix-bench.js DEPTH FILE`, files
# read from the host. Compiled synchronously: the asynchronous loader of Emscripten 3.1.6 would
# fetch() the .wasm, and node's fetch does not take file paths.
get_target_property(OMBRIX_BENCH_SOURCES ombrix-bench SOURCES)
add_executable(ombrix-bench-simd ${OMBRIX_BENCH_SOURCES})
target_link_libraries(ombrix-bench-simd PRIVATE ombrix_engine_simd)
get_target_property(OMBRIX_BENCH_DEFINITIONS ombrix-bench COMPILE_DEFINITIONS)
if(OMBRIX_BENCH_DEFINITIONS)
    target_compile_definitions(ombrix-bench-simd PRIVATE ${OMBRIX_BENCH_DEFINITIONS})
endif()
foreach(bench ombrix-bench ombrix-bench-simd)
    target_link_options(${bench} PRIVATE ${OMBRIX_WASM_LINK_OPTIONS} -sENVIRONMENT=node
                        -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
endforeach()

# The engine modules of the JavaScript package (and through it of the site), ombrix-engine.js and
# ombrix-engine-simd.js (each with its .wasm) in engine/: a factory `createOmbrixEngine` for a
# Web Worker, a page and node. Under node they leave the process's exception and rejection
# handlers alone: a library must not change how its host's process fails.
set(OMBRIX_ENGINE_DIR ${CMAKE_BINARY_DIR}/engine)
set(OMBRIX_SITE_DIR ${CMAKE_BINARY_DIR}/site)
foreach(variant "" "-simd")
    string(REPLACE "-" "_" suffix "${variant}")
    add_executable(ombrix-web${variant} web/engine/web_brain.cpp web/engine/package_exports.cpp)
    target_link_libraries(ombrix-web${variant} PRIVATE ombrix_analysis${suffix})
    target_link_options(ombrix-web${variant} PRIVATE ${OMBRIX_WASM_LINK_OPTIONS} -sMODULARIZE=1
                        -sEXPORT_NAME=createOmbrixEngine -sENVIRONMENT=web,worker,node
                        -sNODEJS_CATCH_EXIT=0 -sNODEJS_CATCH_REJECTION=0
                        -sEXPORTED_FUNCTIONS=_ombrix_init,_ombrix_feed,_ombrix_root_candidates,_ombrix_analysis_begin,_ombrix_analysis_step,_ombrix_review_position,_ombrix_review_mark,_ombrix_best_move,_ombrix_protocol_line_kind,_malloc,_free
                        -sEXPORTED_RUNTIME_METHODS=HEAPU8,HEAP32,UTF8ToString)
    set_target_properties(ombrix-web${variant} PROPERTIES OUTPUT_NAME ombrix-engine${variant}
                          RUNTIME_OUTPUT_DIRECTORY ${OMBRIX_ENGINE_DIR})
endforeach()

# The site's files are listed once, in web/site/files.txt (the service worker caches the same
# list for offline use): the page's sources, copied from web/site/, and under ombrix/ the package
# assembled below, its worker and its modules.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/site/files.txt)
file(STRINGS ${CMAKE_SOURCE_DIR}/web/site/files.txt OMBRIX_SITE_LIST)
set(OMBRIX_SITE_FILES "")
foreach(file ${OMBRIX_SITE_LIST})
    if(EXISTS ${CMAKE_SOURCE_DIR}/web/site/${file})
        list(APPEND OMBRIX_SITE_FILES ${file})
    endif()
endforeach()
set(OMBRIX_SITE_OUTPUTS "")
foreach(file ${OMBRIX_SITE_FILES})
    add_custom_command(OUTPUT ${OMBRIX_SITE_DIR}/${file}
                       COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/site/${file}
                               ${OMBRIX_SITE_DIR}/${file}
                       DEPENDS ${CMAKE_SOURCE_DIR}/web/site/${file})
    list(APPEND OMBRIX_SITE_OUTPUTS ${OMBRIX_SITE_DIR}/${file})
endforeach()

# The JavaScript package `ombrix` (web/package/), assembled in build/wasm/package/: its sources,
# the project's LICENSE, and in wasm/ the two engine modules built above (CommonJS scripts, as
# wasm/package.json tells node inside a package of ES modules). `npm pack` there makes the
# tarball. Its version is the brain's: a package.json that says otherwise stops the configuration.
set(OMBRIX_PACKAGE_SOURCE ${CMAKE_SOURCE_DIR}/web/package)
set(OMBRIX_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${OMBRIX_PACKAGE_SOURCE}/package.json)
file(READ ${OMBRIX_PACKAGE_SOURCE}/package.json OMBRIX_PACKAGE_JSON)
string(JSON OMBRIX_PACKAGE_VERSION GET "${OMBRIX_PACKAGE_JSON}" version)
if(NOT OMBRIX_PACKAGE_VERSION STREQUAL "${PROJECT_VERSION}.0")
    message(FATAL_ERROR "web/package/package.json has version ${OMBRIX_PACKAGE_VERSION}; "
                        "the brain is ${PROJECT_VERSION}: the package's must be ${PROJECT_VERSION}.0")
endif()
file(GLOB_RECURSE OMBRIX_PACKAGE_FILES CONFIGURE_DEPENDS RELATIVE ${OMBRIX_PACKAGE_SOURCE}
     ${OMBRIX_PACKAGE_SOURCE}/*)
set(OMBRIX_PACKAGE_OUTPUTS "")
foreach(file ${OMBRIX_PACKAGE_FILES})
    add_custom_command(OUTPUT ${OMBRIX_PACKAGE_DIR}/${file}
                       COMMAND ${CMAKE_COMMAND} -E copy ${OMBRIX_PACKAGE_SOURCE}/${file}
                               ${OMBRIX_PACKAGE_DIR}/${file}
                       DEPENDS ${OMBRIX_PACKAGE_SOURCE}/${file})
    list(APPEND OMBRIX_PACKAGE_OUTPUTS ${OMBRIX_PACKAGE_DIR}/${file})
endforeach()
foreach(name ombrix-engine.js ombrix-engine.wasm ombrix-engine-simd.js ombrix-engine-simd.wasm)
    string(REGEX REPLACE "\\.(js|wasm)$" "" target_suffix ${name})
    string(REPLACE "ombrix-engine" "ombrix-web" target ${target_suffix})
    add_custom_command(OUTPUT ${OMBRIX_PACKAGE_DIR}/wasm/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy ${OMBRIX_ENGINE_DIR}/${name}
                               ${OMBRIX_PACKAGE_DIR}/wasm/${name}
                       DEPENDS ${target})
    list(APPEND OMBRIX_PACKAGE_OUTPUTS ${OMBRIX_PACKAGE_DIR}/wasm/${name})
endforeach()
add_custom_command(OUTPUT ${OMBRIX_PACKAGE_DIR}/LICENSE
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE
                           ${OMBRIX_PACKAGE_DIR}/LICENSE
                   DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
list(APPEND OMBRIX_PACKAGE_OUTPUTS ${OMBRIX_PACKAGE_DIR}/LICENSE)
add_custom_target(ombrix-package ALL DEPENDS ${OMBRIX_PACKAGE_OUTPUTS})

# The package's files the site lists, copied from the assembled package into site/ombrix/.
foreach(file ${OMBRIX_SITE_LIST})
    if(file MATCHES "^ombrix/(.+)$")
        set(packaged ${OMBRIX_PACKAGE_DIR}/${CMAKE_MATCH_1})
        add_custom_command(OUTPUT ${OMBRIX_SITE_DIR}/${file}
                           COMMAND ${CMAKE_COMMAND} -E copy ${packaged} ${OMBRIX_SITE_DIR}/${file}
                           DEPENDS ${packaged})
        list(APPEND OMBRIX_SITE_OUTPUTS ${OMBRIX_SITE_DIR}/${file})
    endif()
endforeach()
add_custom_target(ombrix-site ALL DEPENDS ${OMBRIX_SITE_OUTPUTS})
add_dependencies(ombrix-site ombrix-package)
