#pragma once

class MainWindow;

// Registers the statistics and query windows with the main window.
void installStatistics(MainWindow& main);
