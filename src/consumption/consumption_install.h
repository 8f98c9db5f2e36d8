#pragma once

class MainWindow;

// Registers the consumption windows behind their menu entries.
void installConsumption(MainWindow& main);
