# OpenCV for the native build (the Windows build has none): the background picture reader
# and the tests that save pictures use the imported target lumora_opencv. Debian's
# component packages of OpenCV ship no CMake package files, so its headers and libraries
# are looked up one by one.
find_path(LUMORA_OPENCV_INCLUDE_DIR opencv2/imgcodecs.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(module core imgproc imgcodecs)
  find_library(LUMORA_OPENCV_${module}_LIBRARY opencv_${module} REQUIRED)
endforeach()
add_library(lumora_opencv INTERFACE IMPORTED GLOBAL)
target_include_directories(lumora_opencv SYSTEM INTERFACE ${LUMORA_OPENCV_INCLUDE_DIR})
target_link_libraries(lumora_opencv INTERFACE ${LUMORA_OPENCV_imgcodecs_LIBRARY}
  ${LUMORA_OPENCV_imgproc_LIBRARY} ${LUMORA_OPENCV_core_LIBRARY})
