# Install rules and the Debian package.
#
#   cmake --install build --prefix P
#     P/bin               veltrix, veltrix-install, veltrix-quiz
#     P/share/veltrix     the sample quizzes (the installer copies them)
#     P/share/man         veltrix(6), veltrix-install(6), veltrix-quiz(1, 5)
#     P/share/doc/veltrix README, CHANGELOG, LICENSE, copyright, changelog.gz,
#                         docs/*.md
#     P/share/bash-completion/completions, P/share/zsh/vendor-completions,
#     P/share/fish/vendor_completions.d   veltrix-quiz's completions
#   cmake --build build --target uninstall   removes them again

set(veltrix_programs veltrix veltrix-install)
if(TARGET veltrix-quiz)
  list(APPEND veltrix_programs veltrix-quiz)
endif()
# What `make run` builds: the programs, the quizzes beside them in dist/,
# and nothing of the tests.
add_custom_target(programs DEPENDS ${veltrix_programs} dist_samples)

install(TARGETS ${veltrix_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package, `cmake --install --strip`) also drops
# the compilers' version notes, which strip keeps.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(p ${veltrix_programs})
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${p}\"
          RESULT_VARIABLE rc)
        if(rc)
          message(FATAL_ERROR \"objcopy could not strip .comment from \${p}\")
        endif()
      endforeach()
    endif()")
endif()
install(FILES ${sample_quizzes} DESTINATION ${CMAKE_INSTALL_DATADIR}/veltrix)

# Man pages and the Debian changelog go in compressed, as Debian installs
# them; -n keeps the output the same from build to build.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(veltrix_man_pages veltrix.6 veltrix-install.6 veltrix-quiz.5)
if(TARGET veltrix-quiz)
  list(APPEND veltrix_man_pages veltrix-quiz.1)
endif()
# The pages and the changelog carry the project's version. Every page is
# made (the tests render them all); those of missing programs are not
# installed.
foreach(page veltrix.6 veltrix-install.6 veltrix-quiz.1 veltrix-quiz.5)
  configure_file(${CMAKE_SOURCE_DIR}/man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
endforeach()
set(compressed_docs)
foreach(page ${veltrix_man_pages})
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${GZIP_EXECUTABLE} -9n -c ${CMAKE_BINARY_DIR}/man/${page} > ${out}
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page} VERBATIM)
  list(APPEND compressed_docs ${out})
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
set(changelog_gz ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${GZIP_EXECUTABLE} -9n -c ${CMAKE_BINARY_DIR}/doc/changelog > ${changelog_gz}
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog VERBATIM)
list(APPEND compressed_docs ${changelog_gz})
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})

install(FILES README.md CHANGELOG.md LICENSE packaging/copyright ${changelog_gz}
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The documents the README points to (and its picture), at the same place
# relative to it, so that its docs/... names hold in the installed tree too.
file(GLOB veltrix_docs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md ${CMAKE_SOURCE_DIR}/docs/*.png)
install(FILES ${veltrix_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# veltrix-quiz's completions for bash, zsh and fish, made from the one table
# quiztool/completions.txt, where each shell looks for them.
if(TARGET veltrix-quiz)
  set(completions_dir ${CMAKE_BINARY_DIR}/completions)
  set(completions ${completions_dir}/veltrix-quiz ${completions_dir}/_veltrix-quiz
      ${completions_dir}/veltrix-quiz.fish)
  add_custom_command(OUTPUT ${completions}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${completions_dir}
    COMMAND ${CMAKE_COMMAND} -DTABLE=${CMAKE_SOURCE_DIR}/quiztool/completions.txt
      -DOUT=${completions_dir} -P ${CMAKE_SOURCE_DIR}/cmake/completions.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/quiztool/completions.txt ${CMAKE_SOURCE_DIR}/cmake/completions.cmake
    VERBATIM)
  add_custom_target(completions ALL DEPENDS ${completions})
  add_dependencies(programs completions)
  install(FILES ${completions_dir}/veltrix-quiz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${completions_dir}/_veltrix-quiz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
  install(FILES ${completions_dir}/veltrix-quiz.fish
    DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
endif()

# `cmake --build B --target uninstall` removes what `cmake --install B` put
# in place (the files of B/install_manifest.txt) and then the folders of
# our own that are left empty.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
    -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  VERBATIM)

# ------------------------------------------------------------ the package --
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "VELTRIX developers <${VELTRIX_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "question-and-answer trainer for the text terminal")
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "VELTRIX is a vocabulary and general question-and-answer trainer with the look
of an 80x25 colour PC text-mode program. Load a quiz, play it by typing the
answers with a running score, resume later, see statistics, set options, and
view, create and edit quizzes. The installer sets up a quiz directory with
four sample quizzes.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A trainer, not a game: Debian keeps games' programs in /usr/games, ours
# belong in /usr/bin beside the other learning tools.
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The shared libraries the programs link (ncursesw, the C library) decide
# the dependencies; the ALSA library is loaded at run time only when there
# is sound to play, so it is a recommendation.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libasound2)
set(CPACK_STRIP_FILES ON)
include(CPack)
