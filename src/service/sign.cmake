# The request signature check and the query parsing it reads its parameters with.
add_library(vlet_sign STATIC
  ${CMAKE_CURRENT_LIST_DIR}/query.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sign.cpp)
target_link_libraries(vlet_sign
  PUBLIC vlet_base vlet_support
  PRIVATE OpenSSL::Crypto)

add_executable(vlet_query_test ${CMAKE_CURRENT_LIST_DIR}/query_test.cpp)
target_link_libraries(vlet_query_test PRIVATE vlet_sign GTest::gtest_main)
gtest_discover_tests(vlet_query_test)

add_executable(vlet_sign_test ${CMAKE_CURRENT_LIST_DIR}/sign_test.cpp)
target_link_libraries(vlet_sign_test PRIVATE vlet_sign GTest::gtest_main)
gtest_discover_tests(vlet_sign_test)
