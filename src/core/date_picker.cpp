/*
 * Provides the date dialog and the edit field whose button opens it. TBrDateForm keeps its three
 * labels in step with the calendar through selectionChanged, and its buttons move the selected
 * date by months or years. DateField shows its button only while the edit has focus, using an
 * event filter on the edit's focus events. pick writes an accepted date into the edit as
 * yyyy-MM-dd and emits picked.
 */
#include "core/date_picker.h"

#include "core/date_text.h"
#include "platform/clock.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TBrDateForm::TBrDateForm(const QDate& start, QWidget* parent) : QDialog(parent) {
    setObjectName("TBrDateForm");
    setWindowTitle(tr("选择日期"));
    calendar_ = new QCalendarWidget(this);
    calendar_->setSelectedDate(start);
    // The month and year buttons stand in for the calendar's own navigation bar.
    calendar_->setNavigationBarVisible(false);
    year_ = new QLabel(this);
    month_ = new QLabel(this);
    day_ = new QLabel(this);
    auto* labels = new QHBoxLayout;
    labels->addWidget(year_);
    labels->addWidget(new QLabel(tr("年"), this));
    labels->addWidget(month_);
    labels->addWidget(new QLabel(tr("月"), this));
    labels->addWidget(day_);
    labels->addWidget(new QLabel(tr("日"), this));
    labels->addStretch();

    auto* prevMonth = new QPushButton(tr("上月&S"), this);
    auto* nextMonth = new QPushButton(tr("下月&X"), this);
    auto* prevYear = new QPushButton(tr("上年&P"), this);
    auto* nextYear = new QPushButton(tr("下年&N"), this);
    ok_ = new QPushButton(tr("确定&Y"), this);
    auto* cancel = new QPushButton(tr("关闭&C "), this);
    ok_->setObjectName("ok");
    cancel->setObjectName("close");
    // With auto-default off, no button takes Return; keyPressEvent handles Return itself.
    for (QPushButton* b : {prevMonth, nextMonth, prevYear, nextYear, ok_, cancel})
        b->setAutoDefault(false);
    auto* buttons = new QGridLayout;
    buttons->addWidget(prevMonth, 0, 0);
    buttons->addWidget(nextMonth, 0, 1);
    buttons->addWidget(prevYear, 0, 2);
    buttons->addWidget(nextYear, 0, 3);
    buttons->addWidget(ok_, 1, 2);
    buttons->addWidget(cancel, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(labels);
    layout->addWidget(calendar_);
    layout->addLayout(buttons);

    // QDate clamps to the month's last day: 2024-03-31 one month back gives 2024-02-29, and
    // 2024-02-29 one year on gives 2025-02-28. setCurrentPage shows the month of the new date.
    auto move = [this](int months, int years) {
        const QDate d = calendar_->selectedDate().addMonths(months).addYears(years);
        calendar_->setSelectedDate(d);
        calendar_->setCurrentPage(d.year(), d.month());
    };
    connect(prevMonth, &QPushButton::clicked, this, [move] { move(-1, 0); });
    connect(nextMonth, &QPushButton::clicked, this, [move] { move(1, 0); });
    connect(prevYear, &QPushButton::clicked, this, [move] { move(0, -1); });
    connect(nextYear, &QPushButton::clicked, this, [move] { move(0, 1); });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a day, for example by double-clicking it, accepts at once.
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
    connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] { showLabels(); });
    // The initial date emits no selectionChanged, so the labels are filled here.
    showLabels();
}

QDate TBrDateForm::selectedDate() const {
    return calendar_->selectedDate();
}

void TBrDateForm::showLabels() {
    const QDate d = calendar_->selectedDate();
    year_->setText(QString::number(d.year()));
    month_->setText(QString::number(d.month()));
    day_->setText(QString::number(d.day()));
}

void TBrDateForm::keyPressEvent(QKeyEvent* event) {
    // A Return or Enter that reaches the dialog first moves the focus to "确定"; a second one
    // accepts.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (ok_->hasFocus()) {
            accept();
        } else {
            ok_->setFocus();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

DateField::DateField(const Clock& clock, QWidget* parent) : QWidget(parent), clock_(clock) {
    edit_ = new QLineEdit(this);
    edit_->setPlaceholderText("yyyy-mm-dd");
    button_ = new QPushButton(">>>", this);
    button_->setFixedWidth(36);
    // Tab never lands on the button, so tabbing out of the edit hides it through the focus-out
    // rule.
    button_->setFocusPolicy(Qt::ClickFocus);
    button_->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    // Focusing the field focuses the edit, which in turn shows the button.
    setFocusProxy(edit_);
    edit_->installEventFilter(this);
    connect(button_, &QPushButton::clicked, this, [this] { pick(); });
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        // A read-only edit never shows the button.
        if (event->type() == QEvent::FocusIn && !edit_->isReadOnly()) {
            button_->show();
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving for the button keeps it; anything else hides it.
            if (QApplication::focusWidget() != button_) button_->hide();
        }
    }
    // The base result is returned, so the edit still receives every event it watches.
    return QWidget::eventFilter(watched, event);
}

QString DateField::text() const {
    return edit_->text().trimmed();
}
void DateField::setText(const QString& text) {
    edit_->setText(text);
}
void DateField::setDate(const QDate& date) {
    // An invalid date clears the field.
    edit_->setText(date.isValid() ? date.toString("yyyy-MM-dd") : QString());
}
QDate DateField::date() const {
    return parseTypedDate(text());
}

void DateField::setReadOnly(bool readOnly) {
    edit_->setReadOnly(readOnly);
    // Hides the button at once, since the focus rules would only hide it on the next focus-out.
    if (readOnly) button_->hide();
}

bool DateField::pick() {
    // The picker opens on today's date from the clock, not on the date in the field.
    TBrDateForm form(clock_.today(), this);
    const bool chosen = form.exec() == QDialog::Accepted;
    if (chosen) {
        setDate(form.selectedDate());
        emit picked();
    }
    // Hidden whether or not a date was chosen.
    button_->hide();
    return chosen;
}
