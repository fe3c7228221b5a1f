# Every outside library comes from Debian 12's packages (scripts/bootstrap).
find_package(Threads REQUIRED)
find_package(OpenMP REQUIRED COMPONENTS CXX)
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc calib3d imgcodecs videoio)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavcodec libavformat libavutil libswscale)
# Clipper's pkg-config file has an empty version field: ask for no minimum.
pkg_check_modules(CLIPPER REQUIRED IMPORTED_TARGET polyclipping)
pkg_check_modules(ARAVIS REQUIRED IMPORTED_TARGET aravis-0.8)

if(BRENNOT_BUILD_UI)
  find_package(Qt6 REQUIRED COMPONENTS Core DBus Gui Widgets OpenGL OpenGLWidgets Charts Test)
  set(CMAKE_AUTOMOC ON)
  # The 3D view's fixed-function drawing and GLU quadrics.
  find_package(OpenGL REQUIRED COMPONENTS OpenGL)
endif()

if(BRENNOT_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(BRENNOT_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
