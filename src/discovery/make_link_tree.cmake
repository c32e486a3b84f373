# Makes the tree of symbolic links that the Windows discovery tests walk. A Windows program
# under Wine cannot make a link, so CTest has the build machine's CMake make them first; Wine
# shows them to Windows programs as links.
#   cmake -DROOT=<folder> -P make_link_tree.cmake
# <folder>/
#   elsewhere/secret.ttf, elsewhere/d.ttf/    what links lead to
#   synced/a.ttf, synced/sub -> elsewhere      a folder the user font directory links to
#   win/Fonts/real.ttf                          the system font directory, holding
#   win/Fonts/link.ttf -> elsewhere/secret.ttf    a link to a font file,
#   win/Fonts/dlink -> elsewhere                  a link to a folder,
#   win/Fonts/d.ttf -> elsewhere/d.ttf            a link to a folder named like a font
#   local/Microsoft/Windows/Fonts -> synced     the user font directory, itself a link
if(NOT ROOT)
  message(FATAL_ERROR "give the folder to make as -DROOT=<folder>")
endif()
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT}/elsewhere/d.ttf ${ROOT}/synced ${ROOT}/win/Fonts
     ${ROOT}/local/Microsoft/Windows)
file(TOUCH ${ROOT}/elsewhere/secret.ttf ${ROOT}/synced/a.ttf ${ROOT}/win/Fonts/real.ttf)
file(CREATE_LINK ${ROOT}/elsewhere ${ROOT}/synced/sub SYMBOLIC)
file(CREATE_LINK ${ROOT}/elsewhere/secret.ttf ${ROOT}/win/Fonts/link.ttf SYMBOLIC)
file(CREATE_LINK ${ROOT}/elsewhere ${ROOT}/win/Fonts/dlink SYMBOLIC)
file(CREATE_LINK ${ROOT}/elsewhere/d.ttf ${ROOT}/win/Fonts/d.ttf SYMBOLIC)
file(CREATE_LINK ${ROOT}/synced ${ROOT}/local/Microsoft/Windows/Fonts SYMBOLIC)
