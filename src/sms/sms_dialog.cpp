/*
 * Provides two dialogs for sending text messages and the function that joins them to the sender.
 * TFormdxts collects the message text, held to kMaxLength characters. In batch mode it also asks
 * whether to send to the first N recipients or to all. SmsProgressDialog shows the count while
 * sendSms runs and turns Cancel or closing into a request that sendSms polls; it only really
 * closes after finish(). sendSmsWithProgress checks readiness and shows the progress dialog. It
 * then forwards each count to both the dialog and the caller's callback, and finishes the dialog
 * when sending returns.
 */
#include "sms/sms_dialog.h"

#include "core/key_filter.h"
#include "core/services.h"
#include "core/settings.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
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
    // Only digits can be typed into the count.
    installKeyFilter(count_, KeyFilter::Digits);
    all_ = new QRadioButton(tr("发送全部"), group_);
    first_->setChecked(true);
    auto* groupRow = new QHBoxLayout(group_);
    groupRow->addWidget(first_);
    groupRow->addWidget(count_);
    groupRow->addWidget(new QLabel(tr("位发送"), group_));
    groupRow->addSpacing(20);
    groupRow->addWidget(all_);
    groupRow->addStretch();
    // Outside batch mode the first/all choice is hidden, but sendAll and countText still read the
    // hidden widgets.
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
    // The count is editable only while "选择前" is chosen.
    connect(all_, &QRadioButton::toggled, count_, [this](bool all) { count_->setEnabled(!all); });
    connect(text_, &QPlainTextEdit::textChanged, this, &TFormdxts::limitLength);
}

void TFormdxts::limitLength() {
    const QString current = text_->toPlainText();
    if (current.size() <= kMaxLength) return;
    // The blocker keeps the setPlainText below from emitting textChanged and calling this method
    // again. The text is cut to its first kMaxLength characters and the cursor is put at the end.
    const QSignalBlocker block(text_);
    text_->setPlainText(current.left(kMaxLength));
    text_->moveCursor(QTextCursor::End);
}

void TFormdxts::setRecipient(const QString& label) {
    recipient_->setText(label);
}
void TFormdxts::setText(const QString& text) {
    text_->setPlainText(text);
    // Text given from code is held to the same limit as typed text.
    limitLength();
}
QString TFormdxts::text() const {
    return text_->toPlainText();
}
bool TFormdxts::sendAll() const {
    return all_->isChecked();
}
QString TFormdxts::countText() const {
    return count_->text();
}

SmsProgressDialog::SmsProgressDialog(int total, QWidget* parent) : QDialog(parent), total_(total) {
    setObjectName("smsProgress");
    setWindowTitle(tr("发送短信"));
    setWindowModality(Qt::ApplicationModal);
    label_ = new QLabel(tr("正在发送短信，请稍候……"), this);
    bar_ = new QProgressBar(this);
    // A maximum of at least 1 keeps a zero total from giving the range 0..0, which QProgressBar
    // shows as a busy indicator.
    bar_->setRange(0, std::max(total, 1));
    bar_->setValue(0);
    cancel_ = new QPushButton(tr("取消"), this);
    cancel_->setObjectName("cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    resize(360, 120);
    connect(cancel_, &QPushButton::clicked, this, &SmsProgressDialog::reject);
}

void SmsProgressDialog::setProgress(int count) {
    bar_->setValue(count);
    // After Cancel, later counts do not overwrite the stop message.
    if (!cancelRequested_) label_->setText(tr("正在发送第%1条，共%2条").arg(count).arg(total_));
}

void SmsProgressDialog::reject() {
    // Before finish(), Cancel does not close the dialog. It only raises the flag that the sender's
    // cancel check reads, and disables the button so it is pressed once.
    if (finished_) {
        QDialog::reject();
        return;
    }
    cancelRequested_ = true;
    cancel_->setEnabled(false);
    label_->setText(tr("正在停止发送，请稍候……"));
}

void SmsProgressDialog::closeEvent(QCloseEvent* event) {
    if (finished_) {
        QDialog::closeEvent(event);
        return;
    }
    // Closing the window while sending is treated as Cancel.
    event->ignore();
    reject();
}

void SmsProgressDialog::finish() {
    finished_ = true;
    hide();
}

Outcome<SmsReport> sendSmsWithProgress(QWidget* parent, Services& services,
                                       const QList<SmsRecipient>& recipients, const QString& text, int limit,
                                       const std::function<void(int)>& progress) {
    const auto ready = smsReady(services.session);
    if (!ready) return Outcome<SmsReport>::refuse(ready.message());
    // An empty text returns an empty report without showing the dialog or sending.
    if (text.isEmpty()) return SmsReport{};
    // The bar's total is the smaller of the limit and the number of recipients, e.g. a limit of 50
    // with 20 recipients gives 20.
    SmsProgressDialog notice(std::min<qsizetype>(limit, recipients.size()), parent);
    notice.show();
    const auto report = sendSms(
        services.session, services.settings, services.sms, recipients, text, limit,
        [&](int n) {
            notice.setProgress(n);
            if (progress) progress(n);
        },
        [&] { return notice.cancelRequested(); });
    // finish() marks the dialog as done and hides it before the report is returned.
    notice.finish();
    return report;
}
