#pragma once

#include <functional>

class MainWindow;
class Tloginfm;

// Registers this subsystem's windows and hooks with the main window.
void installOperators(MainWindow& main);

// Shows the log-in dialog through `run` (modal by default) and, when an operator logged in,
// applies his grants to the menu and fills the status line. Returns whether he logged in.
bool runLoginDialog(MainWindow& main, const std::function<void(Tloginfm&)>& run = {});
