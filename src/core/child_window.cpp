/*
 * Gives the function windows their name, caption and delete-on-close, and closes them through
 * their MDI frame when they have one.
 */
#include "core/child_window.h"

#include <QMdiSubWindow>

ChildWindow::ChildWindow(Services& services, const QString& objectName, const QString& caption,
                         QWidget* parent)
    : QWidget(parent), services_(services) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
}

void ChildWindow::closeWindow() {
    // Inside a frame, closing the frame takes the window with it; otherwise the window closes
    // itself.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        frame->close();
    } else {
        close();
    }
}
