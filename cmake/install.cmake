# Where Quillorax goes on a user's system (cmake --install) and the Debian
# package built from the same rules (cpack -G DEB). Included at the end of the
# top-level CMakeLists.txt. Package with the prefix the program was built for:
#   cmake -S . -B build -DCMAKE_INSTALL_PREFIX=/usr && cmake --build build
#   cd build && cpack -G DEB
include(GNUInstallDirs)

set(QX_APP_ID org.quillorax.Quillorax)        # desktop file, icon and AppStream id
set(QX_PACKAGE quillorax)
set(QX_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/quillorax)
set(QX_INSTALL_DOC ${CMAKE_INSTALL_DATADIR}/doc/${QX_PACKAGE})
set(QX_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(QX_GENERATED ${CMAKE_BINARY_DIR}/packaging)

# The program looks for its manual and recording where it was told at compile
# time; the files must land exactly there.
get_target_property(qx_definitions quillorax COMPILE_DEFINITIONS)
if(NOT "QX_DATA_DIR=\"${CMAKE_INSTALL_FULL_DATADIR}/quillorax\"" IN_LIST qx_definitions)
  message(FATAL_ERROR "QX_DATA_DIR of quillorax is not ${CMAKE_INSTALL_FULL_DATADIR}/quillorax, "
                      "where the install rules put its data")
endif()

# ---- generated files: compressed manual page and changelog, copyright ----
file(MAKE_DIRECTORY ${QX_GENERATED})
set(qx_generated_files)
foreach(pair "docs/quillorax.1=quillorax.1.gz" "packaging/changelog=changelog.gz")
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 src)
  list(GET pair 1 out)
  # -n keeps the file's name and time out of the archive: the package is reproducible.
  add_custom_command(OUTPUT ${QX_GENERATED}/${out}
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/${src} > ${QX_GENERATED}/${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/${src} VERBATIM)
  list(APPEND qx_generated_files ${QX_GENERATED}/${out})
endforeach()
add_custom_target(qx_package_files ALL DEPENDS ${qx_generated_files})

# The copyright file in the machine-readable format, its licence text taken
# from LICENSE so that the two never disagree.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE qx_license)
string(REGEX REPLACE "^MIT License\n\n" "" qx_license "${qx_license}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" qx_notice "${qx_license}")
set(qx_holder ${CMAKE_MATCH_1})
string(REGEX REPLACE "Copyright \\(c\\) [^\n]+\n\n" "" qx_license "${qx_license}")
string(REGEX REPLACE "\n+$" "" qx_license "${qx_license}")
string(REGEX REPLACE "\n\n" "\n.\n" qx_license "${qx_license}")
string(REGEX REPLACE "\n" "\n " qx_license "${qx_license}")
file(WRITE ${QX_GENERATED}/copyright.in
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: Quillorax\n"
  "Upstream-Contact: @QX_MAINTAINER@\n\n"
  "Files: *\n"
  "Copyright: ${qx_holder}\n"
  "License: MIT\n\n"
  "License: MIT\n ${qx_license}\n")

# The maintainer is the one who signs the newest changelog entry.
file(STRINGS ${QX_PACKAGING}/changelog qx_signature REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- (.*>).*$" "\\1" QX_MAINTAINER "${qx_signature}")
configure_file(${QX_GENERATED}/copyright.in ${QX_GENERATED}/copyright @ONLY)

# ---- install rules ----
# Installing and packaging take what is built and build nothing more: without
# this, cpack would first build every test and benchmark of the tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
# The whole global offset table read-only once the program has started.
target_link_options(quillorax PRIVATE LINKER:-z,relro LINKER:-z,now)
install(TARGETS quillorax RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QX_PACKAGING}/${QX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QX_PACKAGING}/${QX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${QX_PACKAGING}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${QX_GENERATED}/quillorax.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The manual and its pictures, and the bundled recording, keep the layout they
# have in the source tree, so the program finds them the same way in both.
install(FILES ${CMAKE_SOURCE_DIR}/docs/Quillorax.htm DESTINATION ${QX_INSTALL_DATA}/docs)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/manual DESTINATION ${QX_INSTALL_DATA}/docs
        FILES_MATCHING PATTERN "*.png")
install(FILES ${CMAKE_SOURCE_DIR}/data/e2-pluck.wav DESTINATION ${QX_INSTALL_DATA}/data)
install(FILES ${QX_GENERATED}/copyright ${QX_GENERATED}/changelog.gz DESTINATION ${QX_INSTALL_DOC})
install(FILES ${QX_PACKAGING}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ${QX_PACKAGE})

# ---- the Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QX_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quillorax.org/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chromatic tuner with a pitch spiral")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quillorax listens to the microphone, finds the fundamental of the note\n"
  "played or sung about 21 times a second, and shows it on a three-octave\n"
  "pitch spiral with a cent meter, or on a strobe that stands still within\n"
  "0.02 cent, against an adjustable A4 between 390 and 490 Hz. It tunes in\n"
  "equal temperament, in historical temperaments (meantone, Werckmeister,\n"
  "Kirnberger, Vallotti, Young, just) on any key or to a Scala scale, names\n"
  "notes as a transposing instrument reads them (English, flats, German or\n"
  "solfege), and can lock onto one note. It has presets for guitars in\n"
  "several tunings, ukulele, mandolin, banjo, basses, violin, viola and\n"
  "cello, custom presets, General and Singing modes, a choice of microphone\n"
  "with an automatic or fixed input gain, reference tones, keyboard control,\n"
  "and a command line that prints the pitches of a recording.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
# Libraries are found by dpkg-shlibdeps; what it cannot see is listed here:
# the fonts fontconfig must find (the condensed face is preferred, the core
# bold one suffices) and xdg-open, which shows the manual.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-extra, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "Packaging for ${CMAKE_INSTALL_PREFIX}; a Debian package wants -DCMAKE_INSTALL_PREFIX=/usr")
endif()
include(CPack)

# ---- checks that need no packaging tools ----
if(QX_BUILD_TESTS)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_FOUND)
    add_test(NAME PackagingIconsCurrent
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_icon.py --check
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    add_test(NAME PackagingManPageMatchesHelp
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_man_options.py
                     $<TARGET_FILE:quillorax> ${CMAKE_SOURCE_DIR}/docs/quillorax.1)
    add_test(NAME PackagingManualSelfContained
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_manual.py
                     ${CMAKE_SOURCE_DIR}/docs/Quillorax.htm)
    add_test(NAME PackagingFeaturesMatchReadme
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_features.py
                     ${CMAKE_SOURCE_DIR}/README.md ${QX_PACKAGING}/${QX_APP_ID}.metainfo.xml)
    set_tests_properties(PackagingIconsCurrent PackagingManPageMatchesHelp PackagingManualSelfContained
                         PackagingFeaturesMatchReadme PROPERTIES LABELS packaging)
  endif()
endif()
