# The tests mirror src/: each test program links only the library it tests.
# The browser journeys come first: the window tests and the benchmarks use
# the browser driver they install.
include(${CMAKE_CURRENT_LIST_DIR}/e2e/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/php/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/tools/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/core/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/document/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/publish/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ftp/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/windows/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/browser/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/fidelity/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/fuzz/fuzz.cmake)
