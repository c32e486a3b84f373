# Face records, their JSON form, style naming and font file reading.
#
# vlet_metadata calls the font library's C functions (fontset/fontset.h) but does not link
# one: whoever links vlet_metadata must also link exactly one font library, the real
# `vletfont` in the service or the fake `vlet_fake_fontset` in tests. List vlet_metadata
# before the font library on the link line.

add_library(vlet_json STATIC
  ${CMAKE_CURRENT_LIST_DIR}/json.cpp)
target_include_directories(vlet_json PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vlet_json PRIVATE vlet_base)

add_library(vlet_metadata STATIC
  ${CMAKE_CURRENT_LIST_DIR}/fontinfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fontlib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skfont.cpp)
target_include_directories(vlet_metadata PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vlet_metadata PRIVATE vlet_json vlet_base)

# A scriptable stand-in for the font library that records every call; tests only.
add_library(vlet_fake_fontset STATIC
  ${CMAKE_CURRENT_LIST_DIR}/testing/fake_fontset.cpp)
target_include_directories(vlet_fake_fontset PUBLIC ${PROJECT_SOURCE_DIR}/src)

add_executable(vlet_json_test
  ${CMAKE_CURRENT_LIST_DIR}/json_test.cpp)
target_link_libraries(vlet_json_test PRIVATE vlet_json GTest::gtest_main)
gtest_discover_tests(vlet_json_test)

add_executable(vlet_metadata_test
  ${CMAKE_CURRENT_LIST_DIR}/fontinfo_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fontlib_test.cpp)
target_link_libraries(vlet_metadata_test PRIVATE vlet_metadata GTest::gtest_main)
gtest_discover_tests(vlet_metadata_test)

add_executable(vlet_skfont_test
  ${CMAKE_CURRENT_LIST_DIR}/skfont_test.cpp)
target_link_libraries(vlet_skfont_test PRIVATE vlet_metadata vlet_fake_fontset GTest::gtest_main)
gtest_discover_tests(vlet_skfont_test)
