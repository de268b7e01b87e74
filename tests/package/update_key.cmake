# Runs the build's update-key guard alone and prints the key it would compile in:
#   cmake -DKEY=<file or empty> -DBUILD_TYPE=<type> -P update_key.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/UpdateKey.cmake)
tovalu_update_key("${KEY}" "${BUILD_TYPE}" ${CMAKE_CURRENT_LIST_DIR}/../keys/update-test.pub.pem compiled)
message("${compiled}")
