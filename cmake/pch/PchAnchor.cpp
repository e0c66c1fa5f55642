// The one source of a precompiled-header holder: CMake builds the header for it.
