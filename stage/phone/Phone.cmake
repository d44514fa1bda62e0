# The phone's back ends (included by stage/CMakeLists.txt in the phone profile): text through
# FreeType, pictures through stb_image, and the services over the engine's Java helpers (JNI).
find_package(Freetype REQUIRED)
find_path(STAGE_STB_INCLUDE stb/stb_image.h REQUIRED)
find_package(JNI QUIET)
find_path(KAV_JNI_INCLUDE jni.h HINTS ${JAVA_INCLUDE_PATH} /usr/lib/jvm/default-java/include REQUIRED)
find_path(KAV_JNI_MD_INCLUDE jni_md.h HINTS ${JAVA_INCLUDE_PATH2} /usr/lib/jvm/default-java/include/linux REQUIRED)

file(GLOB STAGE_PHONE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/phone/*.cpp)
add_library(stage_phone STATIC ${STAGE_PHONE_SOURCES})
target_include_directories(stage_phone PUBLIC ${KAV_JNI_INCLUDE} ${KAV_JNI_MD_INCLUDE})
target_include_directories(stage_phone SYSTEM PRIVATE ${STAGE_STB_INCLUDE})
target_link_libraries(stage_phone PUBLIC stage_core PRIVATE Freetype::Freetype)

# The engine's Java helpers, shipped beside the library.
set(STAGE_JAVA_SOURCES
  ${CMAKE_SOURCE_DIR}/jni/java/org/qv/stage/StageRenderer.java
  ${CMAKE_SOURCE_DIR}/jni/java/org/qv/stage/StageAssets.java
  ${CMAKE_SOURCE_DIR}/jni/java/org/qv/stage/StageHttp.java
  ${CMAKE_SOURCE_DIR}/jni/java/org/qv/stage/StageAudio.java
  ${CMAKE_SOURCE_DIR}/jni/java/org/qv/stage/StageLog.java
  CACHE INTERNAL "")
