# The phone's back ends (included by stage/CMakeLists.txt in the phone profile): the services over
# the engine's Java helpers (JNI). Pictures and text come from stage_codecs, as on the desktop.
find_package(JNI QUIET)
find_path(KAV_JNI_INCLUDE jni.h HINTS ${JAVA_INCLUDE_PATH} /usr/lib/jvm/default-java/include REQUIRED)
find_path(KAV_JNI_MD_INCLUDE jni_md.h HINTS ${JAVA_INCLUDE_PATH2} /usr/lib/jvm/default-java/include/linux REQUIRED)

file(GLOB STAGE_PHONE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/phone/*.cpp)
add_library(stage_phone STATIC ${STAGE_PHONE_SOURCES})
target_include_directories(stage_phone PUBLIC ${KAV_JNI_INCLUDE} ${KAV_JNI_MD_INCLUDE})
target_link_libraries(stage_phone PUBLIC stage_core)

# The engine's Java helpers, shipped beside the library.
set(STAGE_JAVA_SOURCES
  ${CMAKE_SOURCE_DIR}/jni/java/org/qv/stage/StageRenderer.java
  ${CMAKE_SOURCE_DIR}/jni/java/org/qv/stage/StageAssets.java
  ${CMAKE_SOURCE_DIR}/jni/java/org/qv/stage/StageHttp.java
  ${CMAKE_SOURCE_DIR}/jni/java/org/qv/stage/StageAudio.java
  ${CMAKE_SOURCE_DIR}/jni/java/org/qv/stage/StageLog.java
  CACHE INTERNAL "")
