/*
 * Wires a member list's SMS buttons to the sms operations. SmsSender opens TFormdxts prefilled
 * with the saved text strdxnr and sends through sendSmsWithProgress. It then hands the report to
 * SmsFailurePanel and gives the outcome through the prompt. The panel starts hidden and shows
 * itself only when a report carries failure lines. sendBatch stops with a message at the first
 * refusal, whether from the device check, the count text, the window's recipient list or the send
 * itself.
 */
#include "sms/sms_sender.h"

#include "core/services.h"
#include "core/settings.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"
#include "sms/sms_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

SmsFailurePanel::SmsFailurePanel(QWidget* parent) : QWidget(parent) {
    setObjectName("failurePanel");
    list_ = new QPlainTextEdit(this);
    list_->setReadOnly(true);
    auto* clear = new QPushButton(tr("清空"), this);
    auto* hide = new QPushButton(tr("隐藏"), this);
    clear->setObjectName("清空");
    hide->setObjectName("隐藏");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addWidget(hide);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    setMaximumWidth(320);
    // The call is qualified because the local button named hide shadows the member.
    QWidget::hide();
    // "清空" empties only the text, so the panel stays visible.
    connect(clear, &QPushButton::clicked, list_, &QPlainTextEdit::clear);
    connect(hide, &QPushButton::clicked, this, &QWidget::hide);
}

void SmsFailurePanel::showReport(const SmsReport& report) {
    // The list is replaced even when nothing failed, which leaves only the heading. Nothing here
    // hides a panel that an earlier failure opened.
    list_->setPlainText(report.failures.join('\n'));
    if (report.failed()) show();
}

SmsSender::SmsSender(QWidget* window, Services& services, QLabel* progress, SmsFailurePanel* failures)
    : QObject(window), window_(window), services_(services), progress_(progress), failures_(failures) {}

bool SmsSender::ready() const {
    const auto ready = smsReady(services_.session);
    if (!ready) services_.prompt.warn(ready.message());
    return ready.ok();
}

// Unlike sendBatch, this does not call ready(). A refusal from the send is shown as a warning
// instead.
void SmsSender::sendOne(const SmsRecipient& recipient) {
    TFormdxts dialog(false, window_);
    dialog.setRecipient(smsRecipientLabel(recipient));
    dialog.setText(services_.settings.strdxnr);
    // A cancelled dialog or an emptied text ends here with nothing said.
    if (services_.dialogs.run(dialog) != QDialog::Accepted || dialog.text().isEmpty()) return;
    const auto report = sendSmsWithProgress(window_, services_, {recipient}, dialog.text(), 1);
    if (!report) {
        services_.prompt.warn(report.message());
        return;
    }
    failures_->showReport(report.value());
    // sentTo stays empty for a member without a phone, so nothing is announced.
    if (!report->sentTo.isEmpty()) services_.prompt.info(tr("发送成功！"));
}

void SmsSender::sendBatch(const Recipients& recipients, const std::function<void()>& toFirstRow) {
    if (!ready()) return;
    TFormdxts dialog(true, window_);
    dialog.setText(services_.settings.strdxnr);
    if (services_.dialogs.run(dialog) != QDialog::Accepted || dialog.text().isEmpty()) return;
    const auto limit = smsBatchLimit(dialog.sendAll(), dialog.countText());
    if (!limit) {
        services_.prompt.error(limit.message());
        return;
    }
    // The window gets the same limit, so it reads no more members than the batch may send.
    const auto members = recipients(limit.value());
    if (!members) {
        services_.prompt.error(members.message(), tr("错误"));
        return;
    }
    toFirstRow();
    const auto report =
        sendSmsWithProgress(window_, services_, members.value(), dialog.text(), limit.value(), [this](int n) {
            progress_->setText(tr("正在发送第") + QString::number(n) + tr("条"));
        });
    if (!report) {
        services_.prompt.warn(report.message());
        return;
    }
    failures_->showReport(report.value());
    toFirstRow();
    // processed counts the rows gone through, including members without a phone.
    services_.prompt.info(report->cancelled ? tr("已停止发送，共处理%1条。").arg(report->processed)
                                            : tr("发送完成！"));
    progress_->clear();
}
