#include "cards/cards_install.h"

#include "core/main_window.h"

void installCards(MainWindow&) {}
