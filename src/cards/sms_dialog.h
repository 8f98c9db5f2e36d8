/*
 * Declares the SMS text dialog. Setters and readers serve the caller, and accessors expose each
 * child widget so other code can inspect or drive them directly.
 */
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// TFormdxts "输入短信内容": the message text, and for a batch how many members of the list get it.
class TFormdxts : public QDialog {
    Q_OBJECT
public:
    // Upper bound on the message text in QChar units, enforced after every change.
    static constexpr int kMaxLength = 600;

    explicit TFormdxts(bool batch, QWidget* parent = nullptr);

    void setRecipient(const QString& label);
    void setText(const QString& text);
    QString text() const;
    bool sendAll() const;
    QString countText() const;

    QLabel* recipientLabel() const { return recipient_; }
    QPlainTextEdit* textEdit() const { return text_; }
    QLineEdit* countEdit() const { return count_; }
    QRadioButton* firstChoice() const { return first_; }
    QRadioButton* allChoice() const { return all_; }
    QGroupBox* countGroup() const { return group_; }

private:
    // Connected to textChanged; it trims the text back to kMaxLength with the editor's signals
    // blocked.
    void limitLength();

    QLabel* recipient_;
    QPlainTextEdit* text_;
    QGroupBox* group_;
    QRadioButton* first_;
    QRadioButton* all_;
    QLineEdit* count_;
};
