mulan_add_test(test_cards_manage
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/manage_ops_test.cpp ${CMAKE_CURRENT_LIST_DIR}/manage_sms_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/manage_window_test.cpp ${CMAKE_CURRENT_LIST_DIR}/manage_dialogs_test.cpp
         ${CMAKE_CURRENT_LIST_DIR}/manage_fixture.h
  LIBS cards_ui)
