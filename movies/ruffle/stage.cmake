# Copies the Ruffle package's player files (scripts, WebAssembly, licences)
# from FROM into TO, leaving out the source maps.
file(REMOVE_RECURSE ${TO})
file(GLOB files ${FROM}/*.js ${FROM}/*.wasm ${FROM}/LICENSE* ${FROM}/README.md ${FROM}/package.json)
if(NOT files)
    message(FATAL_ERROR "No Ruffle files in ${FROM}")
endif()
file(COPY ${files} DESTINATION ${TO})
