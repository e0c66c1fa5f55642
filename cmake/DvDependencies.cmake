# Every third-party package the project uses, from Debian's packages.

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network WebSockets Concurrent Test DBus)
find_package(Boost 1.81 REQUIRED COMPONENTS json)
find_package(QCoro6 REQUIRED COMPONENTS Core Network WebSockets DBus)
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(LMDB REQUIRED IMPORTED_TARGET lmdb)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_package(FlatBuffers REQUIRED)
find_package(Qt6Keychain REQUIRED)

if(NOT DV_CORE_ONLY)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Widgets Svg PrintSupport Multimedia OpenGL OpenGLWidgets)
    pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
    # mpv's flags bring -D_REENTRANT, which g++ (always _GNU_SOURCE) does not need; it
    # would make every GUI target refuse the shared precompiled header.
    get_target_property(dv_mpv_options PkgConfig::MPV INTERFACE_COMPILE_OPTIONS)
    if(dv_mpv_options)
        list(REMOVE_ITEM dv_mpv_options -D_REENTRANT)
        set_target_properties(PkgConfig::MPV PROPERTIES INTERFACE_COMPILE_OPTIONS "${dv_mpv_options}")
    endif()
    find_package(JPEG REQUIRED)
    find_package(PNG REQUIRED)
    pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
    pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
    pkg_check_modules(RLOTTIE REQUIRED IMPORTED_TARGET rlottie)
endif()

if(DV_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()

qcoro_enable_coroutines()
