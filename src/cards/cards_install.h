#pragma once

class MainWindow;
class TFormfykgl;

// Registers this subsystem's windows and hooks with the main window.
void installCards(MainWindow& main);

// Puts the card windows behind the card list's buttons and popup entries: recharge, count-item
// renewal, loss, loss cancel, replacement, return and the return query.
void installCardOperations(TFormfykgl& list);
