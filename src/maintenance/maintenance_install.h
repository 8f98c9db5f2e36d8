#pragma once

class MainWindow;

// Registers the backup and initialization windows, the automatic backup as the program closes, and
// shows a failure of the last automatic backup.
void installMaintenance(MainWindow& main);
