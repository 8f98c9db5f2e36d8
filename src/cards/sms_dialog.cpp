/*
 * Collects an SMS text and, for a batch, how many list members should receive it. The constructor
 * builds the recipient label and the text editor. It adds a group with first-N and all choices,
 * shown only for a batch, and confirm and cancel buttons that accept or reject. limitLength keeps
 * the text within kMaxLength; it runs on every edit and after setText. The caller reads text,
 * sendAll and countText after exec.
 */
#include "cards/sms_dialog.h"

#include "core/key_filter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>

TFormdxts::TFormdxts(bool batch, QWidget* parent) : QDialog(parent) {
    setObjectName("TFormdxts");
    setWindowTitle(tr("输入短信内容"));
    setModal(true);

    recipient_ = new QLabel(this);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName("text");

    group_ = new QGroupBox(this);
    first_ = new QRadioButton(tr("选择前"), group_);
    count_ = new QLineEdit(group_);
    count_->setObjectName("count");
    count_->setMaximumWidth(80);
    // Digits only, so the count carries no sign, but it can still be left empty.
    installKeyFilter(count_, KeyFilter::Digits);
    all_ = new QRadioButton(tr("发送全部"), group_);
    // The first-N choice starts checked, so the count field starts enabled.
    first_->setChecked(true);
    auto* groupRow = new QHBoxLayout(group_);
    groupRow->addWidget(first_);
    groupRow->addWidget(count_);
    groupRow->addWidget(new QLabel(tr("位发送"), group_));
    groupRow->addSpacing(20);
    groupRow->addWidget(all_);
    groupRow->addStretch();
    // For a single recipient the group is hidden, but sendAll and countText still read its
    // widgets.
    group_->setVisible(batch);

    auto* ok = new QPushButton(tr("确定"), this);
    ok->setObjectName("confirm");
    auto* cancel = new QPushButton(tr("取消"), this);
    cancel->setObjectName("cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(recipient_);
    layout->addWidget(new QLabel(tr("输入发送短信内容："), this));
    layout->addWidget(text_);
    layout->addWidget(group_);
    layout->addLayout(buttons);
    resize(480, 320);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both radio buttons share group_ as parent and so exclude each other; the count is editable
    // only while first-N is chosen.
    connect(all_, &QRadioButton::toggled, count_, [this](bool all) { count_->setEnabled(!all); });
    connect(text_, &QPlainTextEdit::textChanged, this, &TFormdxts::limitLength);
}

void TFormdxts::limitLength() {
    const QString current = text_->toPlainText();
    // size() counts UTF-16 units, so a character outside the basic plane uses two of the allowed
    // units.
    if (current.size() <= kMaxLength) return;
    // Blocking signals keeps setPlainText from re-entering limitLength through textChanged.
    const QSignalBlocker block(text_);
    // The excess is always cut from the end, wherever it was typed or pasted: 605 units keep the
    // first 600, and the cursor moves to the end.
    text_->setPlainText(current.left(kMaxLength));
    text_->moveCursor(QTextCursor::End);
}

void TFormdxts::setRecipient(const QString& label) { recipient_->setText(label); }
void TFormdxts::setText(const QString& text) { text_->setPlainText(text); limitLength(); }
QString TFormdxts::text() const { return text_->toPlainText(); }
bool TFormdxts::sendAll() const { return all_->isChecked(); }
QString TFormdxts::countText() const { return count_->text(); }
