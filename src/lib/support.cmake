# Small support pieces: the signature digest, the port probe and content sniffing.
add_library(vlet_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/otherlib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sniff.cpp)
target_link_libraries(vlet_support
  PUBLIC vlet_base
  PRIVATE OpenSSL::Crypto Boost::headers Threads::Threads)

add_executable(vlet_otherlib_test ${CMAKE_CURRENT_LIST_DIR}/otherlib_test.cpp)
target_link_libraries(vlet_otherlib_test PRIVATE vlet_support Boost::headers Threads::Threads
  GTest::gtest_main)
gtest_discover_tests(vlet_otherlib_test)

add_executable(vlet_sniff_test ${CMAKE_CURRENT_LIST_DIR}/sniff_test.cpp)
target_link_libraries(vlet_sniff_test PRIVATE vlet_support GTest::gtest_main)
gtest_discover_tests(vlet_sniff_test)
