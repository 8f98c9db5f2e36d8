target_sources(cards PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/card_list_ops.cpp ${CMAKE_CURRENT_LIST_DIR}/card_list_ops.h
  ${CMAKE_CURRENT_LIST_DIR}/sms_ops.cpp ${CMAKE_CURRENT_LIST_DIR}/sms_ops.h
)
target_sources(cards_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/card_management_window.cpp ${CMAKE_CURRENT_LIST_DIR}/card_management_window.h
  ${CMAKE_CURRENT_LIST_DIR}/member_info_window.cpp ${CMAKE_CURRENT_LIST_DIR}/member_info_window.h
  ${CMAKE_CURRENT_LIST_DIR}/sms_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/sms_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/points_threshold_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/points_threshold_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/member_picker.cpp ${CMAKE_CURRENT_LIST_DIR}/member_picker.h
  ${CMAKE_CURRENT_LIST_DIR}/member_password_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/member_password_dialog.h
)
