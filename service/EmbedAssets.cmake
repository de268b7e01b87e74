# Writes the pictures of service/assets/ into a C++ source as byte arrays, so
# that the service carries them inside its executable.
# Input: OUTPUT (file to write), ASSET_DIR (folder of the pictures).
file(GLOB ASSETS ${ASSET_DIR}/*)
list(SORT ASSETS)
set(source "// Generated from service/assets by EmbedAssets.cmake; do not edit.\n#include \"Assets.h\"\n\n")
set(table "")
set(index 0)
foreach(asset ${ASSETS})
  get_filename_component(name ${asset} NAME)
  file(READ ${asset} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND source "static const unsigned char asset${index}[] = {${bytes}};\n")
  string(APPEND table "    {\"${name}\", asset${index}, sizeof asset${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND source "\nconst EmbeddedAsset EmbeddedAssets[] = {\n${table}};\n")
string(APPEND source "const int EmbeddedAssetCount = ${index};\n")
file(WRITE ${OUTPUT} "${source}")
