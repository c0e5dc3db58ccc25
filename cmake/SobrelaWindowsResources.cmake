# Gives a Windows executable its manifest (per-monitor DPI awareness, the
# version-6 common controls, asInvoker, Windows 10 and 11), icon and version.
function(sobrela_windows_resources target description)
    if(NOT WIN32)
        return()
    endif()
    set(SOBRELA_TARGET ${target})
    set(SOBRELA_DESCRIPTION "${description}")
    set(SOBRELA_MANIFEST "${PROJECT_SOURCE_DIR}/src/sobrela/windows/sobrela.manifest")
    set(SOBRELA_ICON "${PROJECT_SOURCE_DIR}/src/sobrela/windows/sobrela.ico")
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
    configure_file("${PROJECT_SOURCE_DIR}/src/sobrela/windows/sobrela.rc.in" "${rc}" @ONLY)
    target_sources(${target} PRIVATE "${rc}")
    set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS
        "${SOBRELA_MANIFEST}" "${SOBRELA_ICON}")
endfunction()
