/*
 * Drives the date dialog through its month and year buttons and the date field through a modal
 * pick, checking the date, the labels and the field's text. The helpers find a child button by its
 * exact caption, mnemonic included, and collect every label's text. The field test answers the
 * dialog from a zero-delay timer.
 */
#include "core/date_picker.h"

#include "platform/clock.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QPushButton* buttonNamed(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

QStringList labelTexts(QWidget* w) {
    QStringList out;
    for (auto* l : w->findChildren<QLabel*>())
        out << l->text();
    return out;
}

} // namespace

TEST(DatePicker, ButtonsMoveByMonthAndYearAndLabelsFollow) {
    TBrDateForm form(QDate(2024, 1, 31));
    EXPECT_EQ(form.windowTitle(), "选择日期");
    struct Step {
        const char* button;
        QDate expected;
    };
    // From 31 January 2024 the day is clamped to the month's length: February 2024 gives the 29th
    // and 2025 gives the 28th, and going back a year keeps the 28th because the clamped day is not
    // restored.
    const Step steps[] = {{"上月&S", QDate(2023, 12, 31)},
                          {"下月&X", QDate(2024, 1, 31)},
                          {"下月&X", QDate(2024, 2, 29)},
                          {"下年&N", QDate(2025, 2, 28)},
                          {"上年&P", QDate(2024, 2, 28)}};
    for (const Step& s : steps) {
        QPushButton* b = buttonNamed(&form, QString::fromUtf8(s.button));
        ASSERT_NE(b, nullptr) << s.button;
        b->click();
        EXPECT_EQ(form.selectedDate(), s.expected) << s.button;
    }
    // Year, month and day appear as separate labels without leading zeros.
    const QStringList labels = labelTexts(&form);
    EXPECT_TRUE(labels.contains("2024"));
    EXPECT_TRUE(labels.contains("2"));
    EXPECT_TRUE(labels.contains("28"));
    EXPECT_NE(buttonNamed(&form, "确定&Y"), nullptr);
    EXPECT_NE(buttonNamed(&form, "关闭&C "), nullptr);
}

TEST(DatePicker, FieldWritesTheChosenDateAndHidesTheButton) {
    FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    DateField field(clock);
    field.show();
    bool picked = false;
    QObject::connect(&field, &DateField::picked, [&] { picked = true; });
    // pick() blocks in the dialog's modal loop, so this timer fires there and can find the dialog
    // as the active modal widget.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TBrDateForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->calendar()->setSelectedDate(QDate(2024, 3, 9));
        form->accept();
    });
    EXPECT_TRUE(field.pick());
    EXPECT_TRUE(picked);
    EXPECT_EQ(field.text(), "2024-03-09");
    EXPECT_EQ(field.date(), QDate(2024, 3, 9));
    EXPECT_FALSE(field.button()->isVisible());

    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(field.pick()); // closed without a date: the field keeps its text
    EXPECT_EQ(field.text(), "2024-03-09");
}
