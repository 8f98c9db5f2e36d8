/*
 * Declares the window of card levels and offer schemes. Its six actions are public, so they can be
 * called apart from the grid buttons that trigger them.
 */
#pragma once

#include "basicdata/grid_panel.h"
#include "core/child_window.h"

// TFormfyksz "会员设置信息": the card levels and the offer schemes.
class TFormfyksz : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormfyksz(Services& services, QWidget* parent = nullptr);

    GridPanel* levels() const { return levels_; }
    GridPanel* schemes() const { return schemes_; }

    void addLevel();
    void changeLevel();
    void deleteLevel();
    void addScheme();
    void changeScheme();
    void deleteScheme();

  private:
    GridPanel* levels_;
    GridPanel* schemes_;
};
