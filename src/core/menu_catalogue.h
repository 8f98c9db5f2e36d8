#pragma once

#include <QList>
#include <QString>

// The main menu: every governed entry with its component name and caption. The main window builds
// its menus from it and the function catalogue (`fcd`, `scd`) is seeded from it, so grants and
// menu entries always agree.
struct MenuEntry {
    QString name;    // component name, e.g. "s_fyksz"; empty for a separator
    QString caption; // e.g. "会员卡设置"
    bool hidden = false;
};

struct MenuDef {
    QString name; // e.g. "m_jcsjgl"
    QString caption;
    bool governed = true; // grants apply (all but the help menu)
    QList<MenuEntry> entries;
};

const QList<MenuDef>& menuCatalogue();

// The navigator buttons, top to bottom: caption and the menu entry each mirrors (empty for the
// reminder check).
struct NavigatorButton {
    QString caption;
    QString entry;
};
const QList<NavigatorButton>& navigatorButtons();

// The entries that the delivered menu starts enabled before any grant is applied.
bool startsEnabled(const QString& entry);
