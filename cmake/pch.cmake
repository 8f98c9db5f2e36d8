# Precompiled headers. Nearly every file includes the Qt headers below (through the store, the
# services and the windows), and every test file GoogleTest; parsing them once per kind of target
# instead of once per file is most of what a clean build saves. Three headers are compiled, one for
# the operations' libraries (no widgets), one for the window libraries and the program, one for
# the tests, and every target of a kind reuses its kind's (REUSE_FROM), so each is compiled once.
# (A header is valid only for targets compiled with the same definitions: tests/CMakeLists.txt
# drops the per-folder paths Qt's test library would define.)
#
# mulan_use_pch(<kind> <target>...) with kind CORE, UI or TEST. Nothing depends on it: without
# MULAN_PCH (ON by default) the build is the same, only slower.

option(MULAN_PCH "Precompile the common Qt and GoogleTest headers" ON)

set(MULAN_PCH_CORE_HEADERS
  <QString> <QStringList> <QList> <QMap> <QHash> <QSet> <QVariant> <QDate> <QDateTime> <QObject>
  <QCoreApplication> <QDir> <QFile> <QSqlDatabase> <QSqlQuery> <QSqlError> <QSqlRecord>
  <algorithm> <functional> <memory> <optional> <vector>)
set(MULAN_PCH_UI_HEADERS ${MULAN_PCH_CORE_HEADERS}
  <QWidget> <QDialog> <QLabel> <QPushButton> <QLineEdit> <QComboBox> <QCheckBox> <QTableView>
  <QHeaderView> <QAbstractTableModel> <QVBoxLayout> <QHBoxLayout> <QFormLayout> <QGridLayout>
  <QTabWidget> <QMessageBox>)
set(MULAN_PCH_TEST_HEADERS ${MULAN_PCH_UI_HEADERS} <QTemporaryDir> <gtest/gtest.h>)

# The holder of a kind's header: an empty library linked like the targets that reuse it, so its
# compile flags (and so the header's validity) match theirs.
function(_mulan_pch_holder kind holder)
  if(TARGET ${holder})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/pch/${holder}.cpp)
  file(WRITE ${source}.in "// The precompiled header's own translation unit.\n")
  configure_file(${source}.in ${source} COPYONLY)
  add_library(${holder} STATIC ${source})
  set_target_properties(${holder} PROPERTIES AUTOMOC OFF)
  if(kind STREQUAL "CORE")
    target_link_libraries(${holder} PRIVATE Qt6::Core Qt6::Sql Qt6::Gui)
  elseif(kind STREQUAL "UI")
    target_link_libraries(${holder} PRIVATE Qt6::Core Qt6::Sql Qt6::Gui Qt6::Widgets)
  else()
    find_package(GTest REQUIRED)
    target_link_libraries(${holder} PRIVATE Qt6::Core Qt6::Sql Qt6::Gui Qt6::Widgets Qt6::Test GTest::gtest)
  endif()
  target_precompile_headers(${holder} PRIVATE ${MULAN_PCH_${kind}_HEADERS})
endfunction()

function(mulan_use_pch kind)
  if(NOT MULAN_PCH)
    return()
  endif()
  set(holder mulan_pch_${kind})
  _mulan_pch_holder(${kind} ${holder})
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM ${holder})
  endforeach()
endfunction()

# Every C++ library and executable below `dir` but the tests (which take theirs in
# tests/CMakeLists.txt), by kind: the windows' libraries (`*_ui`) and the program take UI, the
# other libraries CORE.
function(mulan_use_pch_everywhere dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$" OR target MATCHES "^mulan_pch_")
      continue()
    endif()
    file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${dir})
    if(where MATCHES "^(tests|bench)")
      continue()
    elseif(target MATCHES "_ui$" OR target STREQUAL "mulan")
      mulan_use_pch(UI ${target})
    elseif(where MATCHES "^src")
      mulan_use_pch(CORE ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    mulan_use_pch_everywhere(${sub})
  endforeach()
endfunction()
