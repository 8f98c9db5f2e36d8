#pragma once

#include <QDate>
#include <QDialog>
#include <QWidget>

class Clock;
class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

// TBrDateForm "选择日期": a month calendar with year, month and day labels and buttons that move
// by month and year. Double click on a day or "确定&Y" accepts.
class TBrDateForm : public QDialog {
    Q_OBJECT
  public:
    explicit TBrDateForm(const QDate& start, QWidget* parent = nullptr);
    QDate selectedDate() const;
    QCalendarWidget* calendar() const { return calendar_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showLabels();
    QCalendarWidget* calendar_;
    QLabel* year_;
    QLabel* month_;
    QLabel* day_;
    QPushButton* ok_;
};

// A date field "yyyy-mm-dd" with its ">>>" button, shown only while the field has the focus.
class DateField : public QWidget {
    Q_OBJECT
  public:
    DateField(const Clock& clock, QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }
    QPushButton* button() const { return button_; }
    QString text() const;
    void setText(const QString& text);
    void setDate(const QDate& date);
    QDate date() const; // invalid when the text is not a date
    void setReadOnly(bool readOnly);
    // Opens the picker; true when a date was chosen and written into the field.
    bool pick();

  signals:
    void picked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    const Clock& clock_;
    QLineEdit* edit_;
    QPushButton* button_;
};
