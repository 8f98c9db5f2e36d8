#pragma once

class MainWindow;

// Registers the core windows ("其它设置") with the main window.
void installCore(MainWindow& main);
