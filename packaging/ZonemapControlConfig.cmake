# The area-map picture control of Zonemap Editor: find_package(ZonemapControl CONFIG) gives
# ZonemapControl::ZonemapControl, a static library with its headers. Whoever links it links the
# libraries it was built with, found here.
include(CMakeFindDependencyMacro)
find_dependency(Qt6 COMPONENTS Core Gui Widgets)
find_dependency(JPEG)
find_dependency(PNG)
find_dependency(TIFF)
find_dependency(ZLIB)
include(${CMAKE_CURRENT_LIST_DIR}/ZonemapControlTargets.cmake)
