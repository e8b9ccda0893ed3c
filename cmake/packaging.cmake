# Installation of both programs with their desktop entry, AppStream data, icons, man pages and
# the Debian documentation, and the .deb.
include(GNUInstallDirs)
set(PCM_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/pcmconvert)
set(PCM_METAINFO invalid.pcmconvert.pcmconvert.metainfo.xml)

install(TARGETS pcmconvert pcm2wav RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pcmconvert.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${PCM_METAINFO}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/pcmconvert.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/pcmconvert-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME pcmconvert.png)
endforeach()

# pcm_gzip(SOURCE OUTPUT): OUTPUT is SOURCE compressed as Debian has man pages and changelogs:
# at the highest level and without a timestamp, so that the package is reproducible.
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
# A native package's changelog is changelog.gz (a non-native one's is changelog.Debian.gz).
pcm_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${PCM_DOCDIR})

# The machine-readable copyright file, made from its header and LICENSE, which alone holds the
# licence text.
set(PCM_COPYRIGHT ${CMAKE_BINARY_DIR}/copyright)
add_custom_command(OUTPUT ${PCM_COPYRIGHT}
  COMMAND ${CMAKE_COMMAND} -DHEADER=${PROJECT_SOURCE_DIR}/packaging/copyright.in
          -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DOUTPUT=${PCM_COPYRIGHT}
          -P ${PROJECT_SOURCE_DIR}/cmake/make_copyright.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/cmake/make_copyright.cmake VERBATIM)
install(FILES ${PCM_COPYRIGHT} DESTINATION ${PCM_DOCDIR})
add_custom_target(package_files ALL DEPENDS ${PCM_GZIPPED} ${PCM_COPYRIGHT})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pcmconvert)
set(CPACK_PACKAGE_VENDOR "pcmconvert maintainers")
# A role, not a person, at the domain reserved for names that must never resolve.
set(CPACK_PACKAGE_CONTACT "pcmconvert maintainers <maintainers@pcmconvert.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "converts the PCM sound files of the Pembrix: Quorrin CD into WAV files")
# Lines under 80 columns: package managers show them as they are.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The music, voices and scene sound of the Pembrix: Quorrin CD are stored as\n\
PCM data files that no player can play. pcmconvert, a window, converts one of\n\
them, or a dropped folder of them, into 8-bit mono WAV files or headerless RAW\n\
files; pcm2wav converts many in one command.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The libraries come from what the programs link; the font is what the window's layouts use.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
include(CPack)
