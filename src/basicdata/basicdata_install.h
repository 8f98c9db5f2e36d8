#pragma once

class MainWindow;

// Registers this subsystem's windows and hooks with the main window.
void installBasicData(MainWindow& main);
