# Cross-building for arm64 with Debian's cross compiler, against the arm64
# libraries of a multiarch install (dpkg --add-architecture arm64; see
# scripts/setup.sh arm64). Programs built for arm64 run under qemu-user,
# which is also how CTest runs the unit tests and how GoogleTest's discovery
# lists them (make test-arm64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The arm64 libraries' pkg-config files, not the host's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
# The arm64 loader and libraries of the multiarch install are under /.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
