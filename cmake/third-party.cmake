# The libraries from the Debian archive that the program is built with,
# for both targets: llhttp's C sources (node-llhttp) as a static library,
# and the header-only nlohmann JSON (nlohmann-json3-dev).  The JSON headers
# are reached through a folder of their own, so that the MinGW build never
# sees the rest of the host's /usr/include.
set(LLHTTP_SOURCE /usr/share/llhttp CACHE PATH "node-llhttp's C sources")
set(LLHTTP_INCLUDE /usr/share/include/llhttp CACHE PATH "node-llhttp's header")
set(NLOHMANN_JSON_INCLUDE /usr/include/nlohmann CACHE PATH "nlohmann-json3-dev's headers")

add_library(llhttp STATIC ${LLHTTP_SOURCE}/llhttp.c ${LLHTTP_SOURCE}/api.c ${LLHTTP_SOURCE}/http.c)
target_include_directories(llhttp SYSTEM PUBLIC ${LLHTTP_INCLUDE})
set_target_properties(llhttp PROPERTIES C_STANDARD 99)
target_compile_options(llhttp PRIVATE -w)

set(json_root ${CMAKE_BINARY_DIR}/third-party)
file(MAKE_DIRECTORY ${json_root})
file(CREATE_LINK ${NLOHMANN_JSON_INCLUDE} ${json_root}/nlohmann SYMBOLIC)
add_library(nlohmann_json_headers INTERFACE)
target_include_directories(nlohmann_json_headers SYSTEM INTERFACE ${json_root})
