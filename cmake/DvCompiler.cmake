# Compiler settings shared by every target of the project.

find_program(DV_CCACHE ccache)
if(DV_CCACHE)
    # Precompiled headers need these sloppiness settings, or ccache never hits.
    set(DV_LAUNCHER ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        ${DV_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${DV_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${DV_LAUNCHER})
endif()

set(DV_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough -Wno-missing-field-initializers)
if(DV_UNITY_BUILD)
    # In a batch a source is no longer the main file, so GCC takes its anonymous-namespace
    # types for a header's, shared between files, and warns where nothing is shared.
    list(APPEND DV_WARNINGS -Wno-subobject-linkage)
endif()

# mold links the test programs several times faster than ld, which matters most where
# one small change relinks every test. Builds without it still link with ld.
find_program(DV_MOLD mold)
option(DV_USE_MOLD "Link with mold when it is installed" ON)
if(DV_USE_MOLD AND DV_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

# Thin static libraries: an archive names its objects instead of holding a second copy
# of them, which spares the disk the size of every library once more.
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_C_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_C_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")

if(DV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Keep ccache hits across build folders of different clones.
add_compile_options(-fdiagnostics-color=always)
if(DV_CCACHE)
    add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)
endif()
