/*
 * Builds the "其它参数设置" window: tabs for the low-balance reminder and the points rate, a hidden
 * carry-over tab, and groups for the receipt text, the receipt printer and SMS. Every input is
 * created through addField or addChoice under an object name and is found again by that name with
 * findChild, so load, the save slots and the test page keep no other members than the tab widget
 * and the two check boxes. load fills the widgets from the shop's parameters row and this PC's
 * settings. Each "保存" reads only its own widgets, calls the matching save operation and hands the
 * Outcome to show.
 */
#include "core/parameters_window.h"

#include "core/key_filter.h"
#include "core/money.h"
#include "core/parameters_ops.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/prompt.h"
#include "platform/receipt_printer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// A push button at least 80 wide, the size every button of this window takes.
QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setMinimumWidth(80);
    return b;
}
} // namespace

// Creates a line edit owned by the window and named `name`. The name is its only handle, since
// field() finds it again by that name, so two fields must not share one or the lookup would return
// only one of them.
QLineEdit* TFormqtcs::addField(const QString& name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    return e;
}

// The combo box counterpart of addField: owned by the window, named `name`, filled with `items` in
// order, so item indexes follow the list given.
QComboBox* TFormqtcs::addChoice(const QString& name, const QStringList& items) {
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

// Finds a combo box among the window's descendants by object name, or returns null for an unknown
// name. Callers here use the result directly, so the names must match those given to addChoice.
QComboBox* TFormqtcs::choice(const QString& name) const {
    return findChild<QComboBox*>(name);
}

// Finds a line edit by object name. show() is the one caller that checks for null, because a
// refusal may name no field or a name no line edit has.
QLineEdit* TFormqtcs::field(const QString& name) const {
    return findChild<QLineEdit*>(name);
}

// Lays out the tabs and then the receipt, printer and SMS groups in one column, and connects each
// button to its slot. It finishes with load(), which needs every named widget to exist already.
TFormqtcs::TFormqtcs(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormqtcs", tr("其它参数设置"), parent) {
    tabs_ = new QTabWidget(this);

    auto* remind = new QWidget(tabs_);
    auto* remindRow = new QHBoxLayout(remind);
    QLineEdit* dyetx = addField("dyetx");
    installKeyFilter(dyetx, KeyFilter::Numeric);
    auto* saveRemind = button(tr("保存"), remind);
    remindRow->addWidget(new QLabel(tr("会员余额少于"), remind));
    remindRow->addWidget(dyetx);
    remindRow->addWidget(new QLabel(tr("元提醒"), remind));
    remindRow->addWidget(saveRemind);
    remindRow->addStretch();
    tabs_->addTab(remind, tr("提醒设置"));

    auto* points = new QWidget(tabs_);
    auto* pointsRow = new QHBoxLayout(points);
    QLineEdit* rate = addField("dxhjezjf");
    installKeyFilter(rate, KeyFilter::Numeric);
    auto* savePointsButton = button(tr("保存"), points);
    pointsRow->addWidget(new QLabel(tr("每消费"), points));
    pointsRow->addWidget(rate);
    pointsRow->addWidget(new QLabel(tr("元积1分"), points));
    pointsRow->addWidget(savePointsButton);
    pointsRow->addStretch();
    tabs_->addTab(points, tr("积分设置"));

    // Kept hidden: the carry-over flag stays as the shop's database has it.
    auto* consumption = new QWidget(tabs_);
    auto* consumptionLayout = new QVBoxLayout(consumption);
    carry_ = new QCheckBox(tr("本次转换积分余下的金额可用于下次转换积分"), consumption);
    auto* places = new QHBoxLayout;
    places->addWidget(new QLabel(tr("会员消费时，消费金额保留"), consumption));
    places->addWidget(addField("places"));
    places->addWidget(new QLabel(tr("位小数位"), consumption));
    auto* saveCarryButton = button(tr("保存"), consumption);
    consumptionLayout->addWidget(carry_);
    consumptionLayout->addLayout(places);
    consumptionLayout->addWidget(saveCarryButton);
    const int hiddenTab = tabs_->addTab(consumption, tr("会员消费设置"));
    // setTabVisible keeps the tab in the widget, so tabs() still counts three and load still sets
    // carry_ from the row.
    tabs_->setTabVisible(hiddenTab, false);

    // The receipt fields carry the column names of the parameters row (dleft, strgsmc, …), and
    // load copies each column into the field of the same name.
    auto* receipt = new QGroupBox(tr("打印小票设置"), this);
    auto* receiptForm = new QFormLayout(receipt);
    QLineEdit* dleft = addField("dleft");
    QLineEdit* dyfs = addField("dyfs");
    installKeyFilter(dleft, KeyFilter::Numeric);
    installKeyFilter(dyfs, KeyFilter::Numeric);
    receiptForm->addRow(tr("打印左边距："), dleft);
    receiptForm->addRow(tr("公司名称："), addField("strgsmc"));
    receiptForm->addRow(tr("公司地址："), addField("strgsdz"));
    receiptForm->addRow(tr("公司电话："), addField("strgsdh"));
    receiptForm->addRow(tr("其它需填信息："), addField("strqtxx"));
    receiptForm->addRow(tr("打印份数："), dyfs);
    auto* receiptButtons = new QHBoxLayout;
    auto* saveReceiptButton = button(tr("保存"), receipt);
    auto* back = button(tr("返回"), receipt);
    receiptButtons->addStretch();
    receiptButtons->addWidget(saveReceiptButton);
    receiptButtons->addWidget(back);
    receiptForm->addRow(receiptButtons);

    auto* printer = new QGroupBox(tr("小票打印机"), this);
    auto* printerForm = new QFormLayout(printer);
    // Index 0 is report printing and index 1 the thermal printer. Both load and printerForm rely
    // on this order.
    printerForm->addRow(tr("打印方式："), addChoice("receipt_mode", {tr("报表打印"), tr("热敏小票打印机")}));
    QLineEdit* device = addField("receipt_device");
    device->setPlaceholderText(tr("/dev/usb/lp0 或 192.168.1.100:9100"));
    printerForm->addRow(tr("连接："), device);
    // load selects the width by its text. A stored width other than 58 or 80 matches no item and
    // leaves the current one, the first ("58").
    printerForm->addRow(tr("纸宽："), addChoice("receipt_width", {"58", "80"}));
    printerForm->addRow(tr("编码："), addField("receipt_encoding"));
    // Index 0 ("是") means open the drawer, which is how load and printerForm map it.
    printerForm->addRow(tr("现金付款时打开钱箱："), addChoice("receipt_drawer", {tr("是"), tr("否")}));
    auto* printerButtons = new QHBoxLayout;
    auto* savePrinterButton = button(tr("保存"), printer);
    auto* testPage = button(tr("打印测试页"), printer);
    printerButtons->addStretch();
    printerButtons->addWidget(savePrinterButton);
    printerButtons->addWidget(testPage);
    printerForm->addRow(printerButtons);

    auto* sms = new QGroupBox(tr("发短信的参数设置"), this);
    auto* smsLayout = new QVBoxLayout(sms);
    auto* portRow = new QHBoxLayout;
    auto* savePortButton = button(tr("保存"), sms);
    portRow->addWidget(new QLabel(tr("串口设置"), sms));
    portRow->addWidget(addField("icom"));
    portRow->addWidget(savePortButton);
    portRow->addWidget(new QLabel(tr("注：0为红外接口，1,2,3,...为串口"), sms));
    portRow->addStretch();
    // This box has no "保存"; the connection further down writes it on every click.
    smsEnabled_ = new QCheckBox(tr("启用发短信功能"), sms);
    auto* signRow = new QHBoxLayout;
    auto* saveSignButton = button(tr("保存"), sms);
    signRow->addWidget(new QLabel(tr("短信广告："), sms));
    signRow->addWidget(addField("strdxgg"));
    signRow->addWidget(saveSignButton);
    smsLayout->addLayout(portRow);
    smsLayout->addWidget(smsEnabled_);
    smsLayout->addLayout(signRow);
    smsLayout->addWidget(new QLabel(tr("注：发短信需连接GSM短信猫（串口或USB转串口），"
                                       "购买与安装请咨询本店系统管理员。"),
                                    sms));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(receipt);
    layout->addWidget(printer);
    layout->addWidget(sms);
    layout->addStretch();

    connect(saveRemind, &QPushButton::clicked, this, &TFormqtcs::saveThreshold);
    connect(savePointsButton, &QPushButton::clicked, this, &TFormqtcs::savePoints);
    connect(saveCarryButton, &QPushButton::clicked, this, &TFormqtcs::saveCarry);
    connect(saveReceiptButton, &QPushButton::clicked, this, &TFormqtcs::saveReceipt);
    // "返回" closes the window without saving anything still typed.
    connect(back, &QPushButton::clicked, this, &ChildWindow::closeWindow);
    connect(savePortButton, &QPushButton::clicked, this, &TFormqtcs::savePort);
    connect(saveSignButton, &QPushButton::clicked, this, &TFormqtcs::saveSignature);
    connect(savePrinterButton, &QPushButton::clicked, this, &TFormqtcs::saveReceiptPrinter);
    connect(testPage, &QPushButton::clicked, this, &TFormqtcs::printTestPage);
    // The SMS switch is written at once and shows no message. QCheckBox::clicked fires only on a
    // user's click, not on setChecked, so load checking the box does not write the value back.
    connect(smsEnabled_, &QCheckBox::clicked, this, [this](bool on) { setSmsEnabled(services_, on); });
    load();
}

// Fills the form from two sources. The shop's parameters row is skipped as a whole when it cannot
// be read, leaving those fields as they were; this PC's settings are always applied.
void TFormqtcs::load() {
    const Row r = parameterRow(services_);
    if (!r.isEmpty()) {
        field("dyetx")->setText(shortestText(r.value("dyetx").toDouble()));
        field("dxhjezjf")->setText(shortestText(r.value("dxhjezjf").toDouble()));
        field("dleft")->setText(r.value("dleft").toString());
        field("dyfs")->setText(r.value("dyfs").toString());
        field("strgsmc")->setText(r.value("strgsmc").toString());
        field("strgsdz")->setText(r.value("strgsdz").toString());
        field("strgsdh")->setText(r.value("strgsdh").toString());
        field("strqtxx")->setText(r.value("strqtxx").toString());
        // The box is checked only when strkz is exactly "是". Any other value, including empty,
        // leaves it unchecked.
        carry_->setChecked(r.value("strkz").toString() == QStringLiteral("是"));
    }
    field("icom")->setText(services_.settings.icom);
    field("strdxgg")->setText(services_.settings.strdxgg);
    // Only "Y" counts as enabled.
    smsEnabled_->setChecked(services_.settings.strfdxr == "Y");
    const ReceiptPrinterSettings printer = services_.settings.receiptPrinter();
    choice("receipt_mode")->setCurrentIndex(printer.escpos ? 1 : 0);
    QString device = printer.device;
    if (device.startsWith("tcp://", Qt::CaseInsensitive)) device = device.mid(6);
    field("receipt_device")->setText(device);
    choice("receipt_width")->setCurrentText(QString::number(printer.widthMm));
    field("receipt_encoding")->setText(printer.encoding);
    choice("receipt_drawer")->setCurrentIndex(printer.drawer ? 0 : 1);
}

// Reads the printer group into a ReceiptPrinterForm. Mode index 1 means ESC/POS and drawer index 0
// means "是"; the width stays as the combo's text.
ReceiptPrinterForm TFormqtcs::printerForm() const {
    return {choice("receipt_mode")->currentIndex() == 1, field("receipt_device")->text(),
            choice("receipt_width")->currentText(), field("receipt_encoding")->text(),
            choice("receipt_drawer")->currentIndex() == 0};
}

void TFormqtcs::saveReceiptPrinter() {
    // The leading :: reaches the free function; without it, this member of the same name would
    // hide it.
    show(::saveReceiptPrinter(services_, printerForm()));
}

void TFormqtcs::printTestPage() {
    // The page goes to the printer as the form shows it, so a connection can be tried before saving.
    const ReceiptPrinterForm form = printerForm();
    ReceiptPrinterSettings printer;
    // The test page always goes out as a thermal printer, whatever 打印方式 shows, and nothing is
    // written to the settings.
    printer.escpos = true;
    printer.device = PrinterAddress::normalise(form.connection);
    // Any width other than "80" prints at 58.
    printer.widthMm = form.width == "80" ? 80 : 58;
    // A blank encoding falls back to GB18030, the same default the form describes for an empty
    // field.
    printer.encoding =
        form.encoding.trimmed().isEmpty() ? QStringLiteral("GB18030") : form.encoding.trimmed();
    services_.receipts.printTestPage(printer, services_.session.shopName);
}

// A successful save shows its message as information. A refusal shows as a warning under its
// caption, and the field it names takes the focus; a refusal naming no existing line edit moves no
// focus.
template <class T> void TFormqtcs::show(const T& outcome) {
    if (outcome.ok()) {
        services_.prompt.info(outcome.value());
        return;
    }
    services_.prompt.warn(outcome.message(), outcome.refusal().caption);
    if (QLineEdit* f = field(outcome.field())) f->setFocus();
}

void TFormqtcs::saveThreshold() {
    // Each slot passes the raw text to its operation and validates nothing itself, so every check
    // and message comes from parameters_ops.
    show(saveLowBalanceThreshold(services_, field("dyetx")->text()));
}
void TFormqtcs::savePoints() {
    show(savePointsRate(services_, field("dxhjezjf")->text()));
}
void TFormqtcs::saveCarry() {
    show(saveCarryOver(services_, carry_->isChecked()));
}
void TFormqtcs::saveReceipt() {
    // The braces fill ReceiptParameters in its declared order: leftMargin, shopName, shopAddress,
    // shopPhone, extraLine, copies. This list must keep that order.
    show(saveReceiptParameters(services_,
                               {field("dleft")->text(), field("strgsmc")->text(), field("strgsdz")->text(),
                                field("strgsdh")->text(), field("strqtxx")->text(), field("dyfs")->text()}));
}
void TFormqtcs::savePort() {
    show(saveSmsPort(services_, field("icom")->text()));
}
void TFormqtcs::saveSignature() {
    show(saveSmsSignature(services_, field("strdxgg")->text()));
}
