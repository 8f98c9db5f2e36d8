#pragma once

#include <QWidget>

#include "core/services.h"

// Base of the function windows that live inside the main window. "返回" calls closeWindow(),
// which closes the frame around the window too; the window is deleted on close.
class ChildWindow : public QWidget {
    Q_OBJECT
  public:
    ChildWindow(Services& services, const QString& objectName, const QString& caption,
                QWidget* parent = nullptr);

    Services& services() { return services_; }
    void closeWindow();

  protected:
    Services& services_;
};
