mulan_add_test(test_cards_issue
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/issue_ops_test.cpp ${CMAKE_CURRENT_LIST_DIR}/issue_pending_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/issue_window_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/issue_support.h
  LIBS cards_ui basicdata_ui)
