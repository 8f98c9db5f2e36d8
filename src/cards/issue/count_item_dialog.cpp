/*
 * Dialog for adding or changing one pending count item, either a single service with its count and
 * amount or a whole package. Call prepareAdd or prepareChange before running it. The card number
 * and member name come from callbacks that are read at confirm time. Confirming hands the entry to
 * saveCountItem or addPackage, then either shows the refusal and focuses the named field, or
 * clears and accepts. The picker buttons appear only while their field has focus, and Enter walks
 * through the service fields to confirm.
 */
#include "cards/issue/count_item_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "basicdata/package_picker.h"
#include "basicdata/service_picker.h"
#include "cards/issue/count_item_ops.h"
#include "core/key_filter.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"

namespace {

// Starts hidden; the event filter shows it only while its field has focus.
QPushButton* pickerButton(QWidget* parent) {
    auto* button = new QPushButton(">>>", parent);
    button->setFixedWidth(36);
    // Clicking it leaves the focus in the field, so the button stays while it is used.
    button->setFocusPolicy(Qt::NoFocus);
    // The fixed dialog keeps its size while the button comes and goes.
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    button->hide();
    return button;
}

} // namespace

TFormxzfwcs::TFormxzfwcs(Services& services, std::function<QString()> cardNumber,
                         std::function<QString()> memberName, QWidget* parent)
    : QDialog(parent), services_(services), cardNumber_(std::move(cardNumber)),
      memberName_(std::move(memberName)) {
    setObjectName("TFormxzfwcs");
    setWindowTitle(tr("次数续费"));
    // A title bar without system buttons, so the dialog is closed through its 返回 buttons or a
    // confirm.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    // The layout fixes the dialog at its size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(tr("提示：此次交费金额是本计次项目的可用次数的服务金额与会员"), this));
    layout->addWidget(new QLabel(tr("会员储值卡内金额无关！"), this));
    layout->addWidget(new QLabel(tr("计次项目，在商品设置时请设置所属类别为：服务类"), this));

    auto* single = new QGroupBox(tr("非套餐录入"), this);
    auto* grid = new QGridLayout(single);
    service_ = new QLineEdit(single);
    service_->setObjectName("fwmc");
    serviceButton_ = pickerButton(single);
    // Never shown. The service picker or prepareChange fills it, and confirmService passes it on
    // untrimmed.
    category_ = new QLineEdit(single);
    category_->setObjectName("sslb");
    category_->hide();
    count_ = new QLineEdit(single);
    count_->setObjectName("kycs");
    amount_ = new QLineEdit(single);
    amount_->setObjectName("bcjf");
    installKeyFilter(count_, KeyFilter::Numeric);
    installKeyFilter(amount_, KeyFilter::Numeric);
    grid->addWidget(new QLabel(tr("服务名称："), single), 0, 0);
    grid->addWidget(service_, 0, 1);
    grid->addWidget(serviceButton_, 0, 2);
    grid->addWidget(new QLabel(tr("可用次数："), single), 1, 0);
    grid->addWidget(count_, 1, 1);
    grid->addWidget(new QLabel(tr("本次交费："), single), 2, 0);
    grid->addWidget(amount_, 2, 1);
    confirmService_ = new QPushButton(tr("确定"), single);
    auto* backSingle = new QPushButton(tr("返回"), single);
    auto* singleButtons = new QHBoxLayout;
    singleButtons->addStretch();
    singleButtons->addWidget(confirmService_);
    singleButtons->addWidget(backSingle);
    grid->addLayout(singleButtons, 3, 0, 1, 3);
    layout->addWidget(single);

    auto* bundle = new QGroupBox(tr("套餐录入"), this);
    auto* bundleGrid = new QGridLayout(bundle);
    package_ = new QLineEdit(bundle);
    package_->setObjectName("tcmc");
    packageButton_ = pickerButton(bundle);
    bundleGrid->addWidget(new QLabel(tr("套餐名称"), bundle), 0, 0);
    bundleGrid->addWidget(package_, 0, 1);
    bundleGrid->addWidget(packageButton_, 0, 2);
    confirmPackage_ = new QPushButton(tr("确定"), bundle);
    auto* backBundle = new QPushButton(tr("返回"), bundle);
    auto* bundleButtons = new QHBoxLayout;
    bundleButtons->addStretch();
    bundleButtons->addWidget(confirmPackage_);
    bundleButtons->addWidget(backBundle);
    bundleGrid->addLayout(bundleButtons, 1, 0, 1, 3);
    layout->addWidget(bundle);

    // No button is auto-default, and the event filter consumes Enter, so Enter in a field never
    // clicks a button on its own.
    for (QPushButton* b : {confirmService_, backSingle, confirmPackage_, backBundle})
        b->setAutoDefault(false);
    // The hidden category field gets no filter; only these four fields drive the picker buttons
    // and the Enter walk.
    for (QLineEdit* e : {service_, count_, amount_, package_})
        e->installEventFilter(this);
    connect(confirmService_, &QPushButton::clicked, this, &TFormxzfwcs::confirmService);
    connect(confirmPackage_, &QPushButton::clicked, this, &TFormxzfwcs::confirmPackage);
    connect(backSingle, &QPushButton::clicked, this, &QDialog::reject);
    connect(backBundle, &QPushButton::clicked, this, &QDialog::reject);
    connect(serviceButton_, &QPushButton::clicked, this, &TFormxzfwcs::chooseService);
    connect(packageButton_, &QPushButton::clicked, this, &TFormxzfwcs::choosePackage);

    // The pickers are kept as function members, and chooseService and choosePackage call through
    // them. The service pick counts whatever the picker holds when it closes, accepted or not; the
    // package pick also needs acceptance.
    pickService = [this]() -> std::optional<std::pair<QString, QString>> {
        TFormcsfwmx picker(services_, this);
        services_.dialogs.run(picker);
        if (!picker.hasService()) return std::nullopt;
        return std::make_pair(picker.serviceName(), picker.category());
    };
    pickPackage = [this]() -> std::optional<QString> {
        TFormxztc picker(services_, this);
        if (services_.dialogs.run(picker) == QDialog::Accepted && picker.hasPackage())
            return picker.packageName();
        return std::nullopt;
    };
}

// Re-enables the service field that prepareChange locks, and clears every entry.
void TFormxzfwcs::prepareAdd() {
    service_->setEnabled(true);
    service_->clear();
    category_->clear();
    count_->clear();
    amount_->clear();
    package_->clear();
}

// Locks the service name, so only the count and the amount can be edited; the package field is
// left as it is.
void TFormxzfwcs::prepareChange(const QString& service, const QString& category, const QString& count,
                                const QString& amount) {
    service_->setText(service);
    category_->setText(category);
    service_->setEnabled(false);
    count_->setText(count);
    amount_->setText(amount);
}

// Focus changes show and hide the picker buttons. Enter moves from service to count to amount and
// then confirms, or confirms the package, and is consumed. Other keys and events go on to QDialog.
bool TFormxzfwcs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == service_) serviceButton_->show();
        if (watched == package_) packageButton_->show();
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == service_) serviceButton_->hide();
        if (watched == package_) packageButton_->hide();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == service_)
                count_->setFocus();
            else if (watched == count_)
                amount_->setFocus();
            else if (watched == amount_)
                confirmService();
            else if (watched == package_)
                confirmPackage();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A cancelled pick leaves the service and category as they were.
void TFormxzfwcs::chooseService() {
    if (const auto picked = pickService()) {
        service_->setText(picked->first);
        category_->setText(picked->second);
    }
}

// Unlike the service pick, an empty package pick clears the field.
void TFormxzfwcs::choosePackage() {
    const auto picked = pickPackage();
    package_->setText(picked ? *picked : QString());
}

// Every field except the hidden category is trimmed. A refusal focuses the field it names
// ("service", "count" or "amount"); any other name leaves the focus where it is.
void TFormxzfwcs::confirmService() {
    const CountItemEntry entry{cardNumber_(),
                               memberName_(),
                               service_->text().trimmed(),
                               category_->text(),
                               count_->text().trimmed(),
                               amount_->text().trimmed()};
    const Outcome<CountItemChange> saved = saveCountItem(services_, entry);
    if (!saved) {
        services_.prompt.info(saved.message());
        if (saved.field() == "service") service_->setFocus();
        if (saved.field() == "count") count_->setFocus();
        if (saved.field() == "amount") amount_->setFocus();
        return;
    }
    // Only a change is announced; a new item closes without a message.
    if (saved.value() == CountItemChange::Changed) services_.prompt.info(tr("修改成功！"));
    service_->clear();
    count_->clear();
    amount_->clear();
    accept();
}

void TFormxzfwcs::confirmPackage() {
    // The package name is trimmed; on a refusal the dialog stays open with the focus on the
    // package field.
    const Outcome<> added = addPackage(services_, cardNumber_(), memberName_(), package_->text().trimmed());
    if (!added) {
        services_.prompt.info(added.message());
        package_->setFocus();
        return;
    }
    package_->clear();
    accept();
}

// The same dialog under another object name; nothing else differs here.
TFormxzfwcs2::TFormxzfwcs2(Services& services, std::function<QString()> cardNumber,
                           std::function<QString()> memberName, QWidget* parent)
    : TFormxzfwcs(services, std::move(cardNumber), std::move(memberName), parent) {
    setObjectName("TFormxzfwcs2");
}
