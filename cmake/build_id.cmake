# Writes the game's build id into a C++ file: "VERSION+HASH", HASH the first
# 12 hex digits of a SHA-256 over the game's sources and data files, each
# named by its path in the tree and hashed in sorted path order.
#
#   cmake -DSOURCE_DIR=<tree> -DVERSION=<x.y.z> -DOUTPUT=<file.cpp> -P build_id.cmake
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/src/game/* ${SOURCE_DIR}/src/flow/* ${SOURCE_DIR}/src/screen/*)
file(GLOB data RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/data/*.bmp ${SOURCE_DIR}/data/*.wav)
set(files ${sources} ${data})
list(SORT files)
set(summary "")
foreach(file ${files})
  file(SHA256 ${SOURCE_DIR}/${file} digest)
  string(APPEND summary "${digest}  ${file}\n")
endforeach()
string(SHA256 digest "${summary}")
string(SUBSTRING ${digest} 0 12 hash)
set(text "// Written by cmake/build_id.cmake from the game's sources and data.\n")
string(APPEND text "#include \"net/build_id.h\"\n\nnamespace vuro {\n\n")
string(APPEND text "const char kBuildId[] = \"${VERSION}+${hash}\";\n\n}  // namespace vuro\n")
file(WRITE ${OUTPUT} "${text}")
