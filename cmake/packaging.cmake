# Installation of both programs with their desktop entry, icons and man pages, and the .deb.
include(GNUInstallDirs)

install(TARGETS pcmconvert pcm2wav RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pcmconvert.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/pcmconvert.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/pcmconvert-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME pcmconvert.png)
endforeach()

# pcm_gzip(SOURCE OUTPUT): OUTPUT is SOURCE compressed as Debian has man pages: at the highest
# level and without a timestamp, so that the package is reproducible.
set(PCM_GZIPPED)
function(pcm_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  set(PCM_GZIPPED ${PCM_GZIPPED} ${output} PARENT_SCOPE)
endfunction()
foreach(page pcm2wav.1 pcmconvert.1)
  pcm_gzip(${PROJECT_SOURCE_DIR}/packaging/${page} ${CMAKE_BINARY_DIR}/${page}.gz)
  install(FILES ${CMAKE_BINARY_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(package_files ALL DEPENDS ${PCM_GZIPPED})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pcmconvert)
set(CPACK_PACKAGE_VENDOR "pcmconvert developers")
set(CPACK_PACKAGE_CONTACT "pcmconvert developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "converts the PCM sound files of the Pembrix: Quorrin CD into WAV files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The music, voices and scene sound of the Pembrix: Quorrin CD are stored as PCM data\n\
files that no player can play. pcmconvert, a window, converts one of them into an\n\
8-bit mono WAV file or a headerless RAW file; pcm2wav converts many in one command.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The libraries come from what the programs link; the font is what the window's layouts use.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
include(CPack)
