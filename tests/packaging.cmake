# Tests of what a user or a distribution installs: the command line, the
# man pages, the run script's first-run rule, the install rules and the
# Debian package. Each is a shell script under tests/packaging/.
set(packaging_env
  "VELTRIX_DIST=${DIST_DIR};VELTRIX_SOURCE=${CMAKE_SOURCE_DIR};VELTRIX_BUILD=${CMAKE_BINARY_DIR};VELTRIX_MAN=${CMAKE_BINARY_DIR}/man;VELTRIX_VERSION=${PROJECT_VERSION};LC_ALL=C.UTF-8")
foreach(t command_line completions man_pages first_run setup_split install_prefix package)
  add_test(NAME packaging_${t} COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packaging/${t}.sh)
  set_tests_properties(packaging_${t} PROPERTIES LABELS packaging TIMEOUT 300
    ENVIRONMENT "${packaging_env}")
endforeach()
# Both pack or install the whole build; they must not run beside each other
# on the same tree.
set_tests_properties(packaging_install_prefix packaging_package PROPERTIES
  RESOURCE_LOCK build_tree_install)
# The package test builds the programs once more, as a distribution does,
# when `make test` has not built that tree before it: on two cores that
# alone takes more than five minutes.
set_tests_properties(packaging_package PROPERTIES TIMEOUT 1500)
