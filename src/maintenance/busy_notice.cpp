/*
 * Builds the small tool-style notice with a label and a running bar. begin sets the busy flag,
 * makes the notice application-modal, shows it and paints it at once. end clears the flag, hides
 * the notice and removes the modality. setText also appends each text to the list that shownTexts
 * returns, including the texts passed to begin.
 */
#include "maintenance/busy_notice.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

Ttsfm::Ttsfm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName("Ttsfm");
    setWindowTitle(tr("信息提示框"));
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setObjectName("text");
    label_->setMinimumWidth(320);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 0); // a running bar: the work's length is not known
    bar_->setTextVisible(false);
    layout->addWidget(label_);
    layout->addWidget(bar_);
}

void Ttsfm::setText(const QString& text) {
    label_->setText(text);
    shown_ << text;
}

QString Ttsfm::text() const {
    return label_->text();
}

void Ttsfm::begin(const QString& text) {
    setText(text);
    busy_ = true;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    // Painted before the work starts, also when the work stays on this thread.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Ttsfm::end() {
    busy_ = false;
    hide();
    setWindowModality(Qt::NonModal);
}

void Ttsfm::keyPressEvent(QKeyEvent* event) {
    // While the busy flag is set, Enter falls through to the base handler, so the notice cannot be
    // dismissed while work is running.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !busy_) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
