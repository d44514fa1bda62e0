# The OpenGL ES 2 renderer (both profiles, when GLES 2 is there), and an off-screen EGL surface for
# drawing it without a window (tests: Mesa's software EGL).
pkg_check_modules(GLESV2 IMPORTED_TARGET glesv2)
pkg_check_modules(EGL IMPORTED_TARGET egl)
if(GLESV2_FOUND)
  add_library(stage_gles STATIC ${CMAKE_CURRENT_SOURCE_DIR}/render/gles/GlesRenderer.cpp)
  target_link_libraries(stage_gles PUBLIC stage_core PkgConfig::GLESV2)
  if(EGL_FOUND)
    add_library(stage_gles_offscreen STATIC ${CMAKE_CURRENT_SOURCE_DIR}/render/gles/EglOffscreen.cpp)
    target_link_libraries(stage_gles_offscreen PUBLIC stage_gles PkgConfig::EGL)
  endif()
endif()
