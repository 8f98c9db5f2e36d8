/*
 * Takes one payment in a fixed-size dialog with one tab page per payment mode, keeping each page's
 * fields in per-mode maps (due_, received_, change_, receivedLabels_, parts_). A hidden radio
 * group records the current mode: pageChanged checks the radio for each page turned to, and
 * currentMode reads it back. start() chooses the first page and fills its amount due. confirm()
 * reads the fields into a Payment, then runs paymentProblem, an optional stored-value balance
 * check and checkPayment, then asks the question. Only after that is payment_ stored and the
 * dialog accepted; "返回" clears payment_ and rejects. The hooks amountDueForPage, pageChangeReset,
 * balanceToCover and checkPayment return nothing in this code, so here page turns neither refill
 * nor clear fields, and no balance or extra check applies.
 */
#include "payment/charge_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/key_filter.h"
#include "core/money.h"
#include "platform/prompt.h"

namespace {

// This order sets both the tab order and the radio order, and pageModes_ repeats it, so a tab
// index maps to a mode.
const QList<PaymentMode> kAllModes{PaymentMode::Cash,    PaymentMode::StoredValue, PaymentMode::CreditCard,
                                   PaymentMode::Voucher, PaymentMode::Combined,    PaymentMode::WechatAlipay};

QString pageCaption(PaymentMode mode) {
    // Only the cash tab has a caption different from its radio's.
    return mode == PaymentMode::Cash ? QObject::tr("现金付款") : paymentModeCaption(mode);
}

QLineEdit* amountField(const QString& objectName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    installKeyFilter(edit, KeyFilter::SignedDecimal);
    return edit;
}

} // namespace

ChargeWindow::ChargeWindow(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
    setWindowTitle(tr("收费窗体"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    // A fixed dialog: it keeps the size its pages need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    pages_ = new QTabWidget(this);
    pages_->setMinimumWidth(500);
    // Each mode gets exactly one page. pageModes_ is appended in tab order, and pageChanged and
    // setOfferedModes rely on that.
    for (PaymentMode mode : kAllModes) {
        QWidget* page = mode == PaymentMode::Combined       ? buildCombinedPage()
                        : mode == PaymentMode::WechatAlipay ? buildWechatPage()
                        : mode == PaymentMode::StoredValue  ? buildStoredValuePage()
                                                            : buildSinglePage(mode);
        pageWidgets_.insert(mode, page);
        pageModes_ << mode;
        pages_->addTab(page, pageCaption(mode));
    }
    layout->addWidget(pages_);

    modeGroup_ = new QGroupBox(tr("选择付款方式"), this);
    auto* radios = new QHBoxLayout(modeGroup_);
    modeButtons_ = new QButtonGroup(this);
    for (PaymentMode mode : kAllModes) {
        auto* radio = new QRadioButton(paymentModeCaption(mode), modeGroup_);
        radios_.insert(mode, radio);
        // A radio's id is the mode's enum value; currentMode casts it back.
        modeButtons_->addButton(radio, static_cast<int>(mode));
        radios->addWidget(radio);
    }
    // The group is hidden, so the mode is chosen through the tabs while the radios keep track of
    // it.
    modeGroup_->hide();
    layout->addWidget(modeGroup_);

    auto* buttons = new QHBoxLayout;
    receipt_ = new QPushButton(tr("打印小票"), this);
    receiptOnConfirm_ = new QCheckBox(tr("点确认时打印小票"), this);
    confirm_ = new QPushButton(tr("确定"), this);
    back_ = new QPushButton(tr("返回"), this);
    buttons->addWidget(receipt_);
    buttons->addWidget(receiptOnConfirm_);
    buttons->addStretch();
    buttons->addWidget(confirm_);
    buttons->addWidget(back_);
    layout->addLayout(buttons);
    showReceiptControls(false);

    confirm_->setAutoDefault(false);
    back_->setAutoDefault(false);
    connect(confirm_, &QPushButton::clicked, this, &ChargeWindow::confirm);
    // Clearing payment_ before rejecting means a caller reading the payment finds none.
    connect(back_, &QPushButton::clicked, this, [this] {
        payment_.reset();
        reject();
    });
    connect(pages_, &QTabWidget::currentChanged, this, &ChargeWindow::pageChanged);
    selectRadio(PaymentMode::Cash);
}

QWidget* ChargeWindow::buildSinglePage(PaymentMode mode) {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    due_.insert(mode, amountField("due", page));
    received_.insert(mode, amountField("received", page));
    auto* change = new QLineEdit(page);
    change->setObjectName("change");
    change->setReadOnly(true);
    change_.insert(mode, change);
    auto* receivedLabel = new QLabel(tr("收款金额"), page);
    receivedLabels_.insert(mode, receivedLabel);
    form->addRow(tr("应收金额"), due_[mode]);
    form->addRow(receivedLabel, received_[mode]);
    form->addRow(tr("找零金额"), change);
    // Change is recomputed only when the received amount is edited, not when the amount due
    // changes.
    connect(received_[mode], &QLineEdit::textChanged, this, [this, mode] { showChange(mode); });
    return page;
}

// The stored-value page only shows what the card is charged: the amount due, not typed.
QWidget* ChargeWindow::buildStoredValuePage() {
    const PaymentMode mode = PaymentMode::StoredValue;
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    due_.insert(mode, amountField("due", page));
    // The stored-value page has only a read-only amount due; it has no received or change field.
    due_[mode]->setReadOnly(true);
    form->addRow(tr("应收金额"), due_[mode]);
    return page;
}

QWidget* ChargeWindow::buildCombinedPage() {
    const PaymentMode mode = PaymentMode::Combined;
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    due_.insert(mode, amountField("due", page));
    form->addRow(tr("应收金额"), due_[mode]);
    // The combined page has no received or change field. Its four parts are kept in parts_ by
    // mode, and all of them share the object name "part".
    const QList<std::pair<PaymentMode, QString>> parts{{PaymentMode::Cash, tr("现金付款")},
                                                       {PaymentMode::StoredValue, tr("储值卡付款")},
                                                       {PaymentMode::CreditCard, tr("信用卡付款")},
                                                       {PaymentMode::Voucher, tr("代金卷付款")}};
    for (const auto& [part, caption] : parts) {
        parts_.insert(part, amountField("part", page));
        form->addRow(caption, parts_[part]);
    }
    return page;
}

QWidget* ChargeWindow::buildWechatPage() {
    const PaymentMode mode = PaymentMode::WechatAlipay;
    // The WeChat/Alipay page reuses the single page layout, so it keeps the received and change
    // fields, and its method combo is inserted as the first row.
    auto* page = buildSinglePage(mode);
    auto* form = static_cast<QFormLayout*>(page->layout());
    method_ = new QComboBox(page);
    method_->setObjectName("method");
    // The caption may be translated; what is recorded in `sffs`/`fkfs` is the plain name.
    method_->addItem(tr("微信"), QStringLiteral("微信"));
    method_->addItem(tr("支付宝"), QStringLiteral("支付宝"));
    form->insertRow(0, tr("支付方式"), method_);
    return page;
}

void ChargeWindow::setOfferedModes(const QList<PaymentMode>& modes) {
    // Tabs are hidden by index, which works because pageModes_ follows the tab order.
    for (int i = 0; i < pageModes_.size(); ++i)
        pages_->setTabVisible(i, modes.contains(pageModes_[i]));
    // Without a stored-value page there is no card to take a "储值卡付款" part from.
    parts_[PaymentMode::StoredValue]->setEnabled(modes.contains(PaymentMode::StoredValue));
}

void ChargeWindow::setReceivedCaption(const QString& caption, const QList<PaymentMode>& modes) {
    // Modes without a received label, such as StoredValue and Combined, are skipped.
    for (PaymentMode mode : modes)
        if (QLabel* label = receivedLabels_.value(mode)) label->setText(caption);
}

QString ChargeWindow::receivedCaption(PaymentMode mode) const {
    const QLabel* label = receivedLabels_.value(mode);
    return label ? label->text() : QString();
}

void ChargeWindow::showReceiptControls(bool shown) {
    receipt_->setVisible(shown);
    receiptOnConfirm_->setVisible(shown);
}

void ChargeWindow::start(const QString& amountDue, PaymentMode firstPage) {
    // starting_ makes pageChanged ignore this programmatic turn, so no refill or clearing happens.
    // The radio and the amount are then set directly. For example, start("12.5", Cash) shows the
    // cash page with Cash checked and "12.5" due.
    starting_ = true;
    payment_.reset();
    pages_->setCurrentWidget(pageWidgets_[firstPage]);
    starting_ = false;
    selectRadio(firstPage);
    due_[firstPage]->setText(amountDue);
}

PaymentMode ChargeWindow::currentMode() const {
    const int id = modeButtons_->checkedId();
    return id < 0 ? PaymentMode::Cash : static_cast<PaymentMode>(id);
}

void ChargeWindow::turnToPage(PaymentMode mode) {
    // Setting the current widget emits no currentChanged when that page is already shown, so
    // pageChanged is called directly to run the same refill and reset.
    if (pages_->currentWidget() == pageWidgets_[mode])
        pageChanged(pages_->currentIndex());
    else
        pages_->setCurrentWidget(pageWidgets_[mode]);
}

void ChargeWindow::pageChanged(int index) {
    // Turns made during start() and out-of-range indexes are ignored.
    if (starting_ || index < 0 || index >= pageModes_.size()) return;
    const PaymentMode mode = pageModes_[index];
    if (const auto due = amountDueForPage(mode)) due_[mode]->setText(*due);
    const PageChangeReset reset = pageChangeReset();
    if (reset.entries) {
        // Only the single pages and the WeChat/Alipay page have received and change fields.
        if (received_.contains(mode)) received_[mode]->clear();
        if (change_.contains(mode)) change_[mode]->clear();
        if (mode == PaymentMode::Combined)
            for (QLineEdit* part : parts_)
                part->clear();
    }
    if (reset.method && mode == PaymentMode::WechatAlipay) method_->setCurrentIndex(0);
    selectRadio(mode);
}

void ChargeWindow::selectRadio(PaymentMode mode) {
    radios_[mode]->setChecked(true);
}

void ChargeWindow::showChange(PaymentMode mode) {
    // An empty or unparsable amount returns early and leaves the previous change text. With
    // received "100" and due "85.5" the change field shows the text for 14.5.
    const QString received = received_[mode]->text().trimmed();
    const QString due = due_[mode]->text().trimmed();
    if (received.isEmpty() || due.isEmpty()) return;
    double r = 0;
    double d = 0;
    if (!parseNumber(received, &r) || !parseNumber(due, &d)) return;
    change_[mode]->setText(shortestText(r - d));
}

// No page gets an amount due filled in here.
std::optional<QString> ChargeWindow::amountDueForPage(PaymentMode) const {
    return std::nullopt;
}

// The default reset clears nothing on a page turn.
ChargeWindow::PageChangeReset ChargeWindow::pageChangeReset() const {
    return {};
}

// Without a balance, confirm skips the stored-value check.
std::optional<double> ChargeWindow::balanceToCover() const {
    return std::nullopt;
}

QString ChargeWindow::question(const Payment& p) const {
    // For WeChat/Alipay the question names the chosen method instead of the mode's caption.
    if (p.mode == PaymentMode::WechatAlipay)
        return tr("您确定要采用：") + p.method + tr("支付") + p.dueText + tr("元吗？");
    return tr("您确定要采用") + paymentModeCaption(p.mode) + tr("收费方式收费：") + p.dueText + tr("元吗？");
}

std::optional<QString> ChargeWindow::checkPayment(const Payment&) const {
    return std::nullopt;
}

void ChargeWindow::paymentCaptured(const Payment& payment) {
    // The payment is stored before accept(), so the caller can read it once the dialog closes.
    payment_ = payment;
    accept();
}

// error and errorField are written only when nullopt is returned.
std::optional<Payment> ChargeWindow::readPayment(QString* error, QLineEdit** errorField) {
    Payment p;
    p.mode = currentMode();
    QLineEdit* due = due_[p.mode];
    p.dueText = due->text().trimmed();
    // Signs are read here so that a negative amount gets its own refusal from paymentProblem.
    auto money = [&](QLineEdit* field, const QString& caption, double* out) {
        const QString text = field->text().trimmed();
        if (text.isEmpty()) {
            *out = 0;
            return true;
        }
        if (const auto value = parseMoney(text, MoneySign::Any)) {
            *out = *value;
            return true;
        }
        *error = moneyRefusal(caption, text);
        *errorField = field;
        return false;
    };
    // The stored-value page is filled by the window; an empty total there is nothing to pay.
    if (p.dueText.isEmpty() && p.mode == PaymentMode::StoredValue) p.dueText = QStringLiteral("0");
    // Any other page with an empty amount due is refused, and focus goes to that field.
    if (p.dueText.isEmpty()) {
        *error = tr("应收金额不能为空！");
        *errorField = due;
        return std::nullopt;
    }
    if (!money(due, tr("应收金额"), &p.due)) return std::nullopt;
    if (p.mode == PaymentMode::Combined) {
        // The parts are read in order and reading stops at the first bad one, so that part is the
        // one reported and focused.
        if (!money(parts_[PaymentMode::Cash], tr("现金付款"), &p.cashPart) ||
            !money(parts_[PaymentMode::StoredValue], tr("储值卡付款"), &p.storedPart) ||
            !money(parts_[PaymentMode::CreditCard], tr("信用卡付款"), &p.creditPart) ||
            !money(parts_[PaymentMode::Voucher], tr("代金卷付款"), &p.voucherPart))
            return std::nullopt;
    }
    // The recorded method is the combo's data, not its possibly translated caption.
    if (p.mode == PaymentMode::WechatAlipay) p.method = method_->currentData().toString();
    return p;
}

void ChargeWindow::confirm() {
    const PaymentMode mode = currentMode();
    // A missing method is refused before any amount is read.
    if (mode == PaymentMode::WechatAlipay && method_->currentData().toString().isEmpty()) {
        services_.prompt.info(tr("支付方式不能为空！"));
        method_->setFocus();
        return;
    }
    QString error;
    QLineEdit* errorField = nullptr;
    const std::optional<Payment> read = readPayment(&error, &errorField);
    if (!read) {
        services_.prompt.error(error);
        if (errorField) errorField->setFocus();
        return;
    }
    if (const auto problem = paymentProblem(*read)) {
        services_.prompt.info(*problem);
        return;
    }
    if (const auto balance = balanceToCover()) {
        // The stored-value amount this payment takes must not exceed the balance.
        if (moneyGreater(storedValueTaken(*read), *balance)) {
            services_.prompt.info(tr("储值卡余额不足，请先充值，再消费"));
            return;
        }
    }
    if (const auto refusal = checkPayment(*read)) {
        services_.prompt.info(*refusal);
        return;
    }
    if (!services_.prompt.ask(question(*read))) return;
    // Empty entries become "0" only after the question is accepted, so a declined question leaves
    // the fields as typed. Writing "0" into a received field also triggers showChange for that
    // page.
    if (received_.contains(mode) && received_[mode]->text().trimmed().isEmpty())
        received_[mode]->setText("0");
    if (mode == PaymentMode::Combined)
        for (QLineEdit* part : parts_)
            if (part->text().trimmed().isEmpty()) part->setText("0");
    paymentCaptured(*read);
}
