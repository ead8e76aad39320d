# What every target of ours declares for itself, instead of flags and include paths for the whole
# tree.

# The warnings our code is built with; each target links it PRIVATE.
add_library(veltrano_warnings INTERFACE)
target_compile_options(veltrano_warnings INTERFACE -Wall -Wextra)

# veltrano_folder_headers(<target> <PUBLIC|PRIVATE|INTERFACE>)
#
# Sources include headers by folder: #include "settings/winreg.h". A target sees the headers of the
# calling folder only through this call, for itself (PRIVATE) or for whoever links it too: the
# folder is offered through an include root of its own in the build tree that holds nothing but a
# link to it. So an include of a folder whose library is not linked fails to compile.
function(veltrano_folder_headers target scope)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${PROJECT_BINARY_DIR}/folder-headers/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} ${scope} ${root})
endfunction()
