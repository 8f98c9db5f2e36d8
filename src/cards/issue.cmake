target_sources(cards PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/payment.cpp ${CMAKE_CURRENT_LIST_DIR}/payment.h
  ${CMAKE_CURRENT_LIST_DIR}/card_issue_ops.cpp ${CMAKE_CURRENT_LIST_DIR}/card_issue_ops.h
  ${CMAKE_CURRENT_LIST_DIR}/count_item_ops.cpp ${CMAKE_CURRENT_LIST_DIR}/count_item_ops.h
  ${CMAKE_CURRENT_LIST_DIR}/member_event_ops.cpp ${CMAKE_CURRENT_LIST_DIR}/member_event_ops.h
  ${CMAKE_CURRENT_LIST_DIR}/member_edit_ops.cpp ${CMAKE_CURRENT_LIST_DIR}/member_edit_ops.h
  ${CMAKE_CURRENT_LIST_DIR}/card_voucher.cpp ${CMAKE_CURRENT_LIST_DIR}/card_voucher.h
)
target_sources(cards_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/charge_window.cpp ${CMAKE_CURRENT_LIST_DIR}/charge_window.h
  ${CMAKE_CURRENT_LIST_DIR}/card_issue_charge.cpp ${CMAKE_CURRENT_LIST_DIR}/card_issue_charge.h
  ${CMAKE_CURRENT_LIST_DIR}/member_form.cpp ${CMAKE_CURRENT_LIST_DIR}/member_form.h
  ${CMAKE_CURRENT_LIST_DIR}/event_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/event_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/count_item_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/count_item_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/member_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/member_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/card_issue_window.cpp ${CMAKE_CURRENT_LIST_DIR}/card_issue_window.h
  ${CMAKE_CURRENT_LIST_DIR}/member_edit_window.cpp ${CMAKE_CURRENT_LIST_DIR}/member_edit_window.h
)
target_link_libraries(cards_ui PUBLIC basicdata_ui)
