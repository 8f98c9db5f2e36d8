/*
 * Builds the initialization window: a red warning, nine check boxes with a date field beside the
 * consumption box, and the run and back buttons. initialize reads the boxes into an InitChoice and
 * checks them with checkInit, which also puts focus on the date after a date refusal. It then asks
 * for confirmation and runs initializeData between notice begin and end on the window thread. On
 * success it closes the window.
 */
#include "maintenance/init_window.h"

#include "core/date_picker.h"
#include "maintenance/busy_notice.h"
#include "maintenance/init_ops.h"
#include "platform/clock.h"
#include "platform/prompt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The order here must match the flag order in choice(), which maps box i to the i-th InitChoice
// field.
const char* const kBoxes[] = {"清空会员卡信息表", "清空会员充值信息表", "清空消费数据表",
                              "清空商品类别表",   "清空库存信息表",     "清空退卡表",
                              "清空商品进退货表", "清空次数项目定义表", "清空消费后提醒表"};
}

TFormxtcsh::TFormxtcsh(Services& services, Ttsfm& notice, QWidget* parent)
    : ChildWindow(services, "TFormxtcsh", tr("系统初始化"), parent), notice_(notice) {
    auto* layout = new QVBoxLayout(this);
    auto* warning = new QVBoxLayout;
    for (const QString& line :
         {tr("注意："), tr("系统如果被初始化，则原有的"), tr("数据将被清空，且不可恢复！")}) {
        auto* label = new QLabel(line, this);
        label->setStyleSheet("color: red; font-weight: bold;");
        warning->addWidget(label);
    }
    layout->addLayout(warning);

    auto* group = new QGroupBox(tr("清空数据列表选择"), this);
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const char* caption : kBoxes) {
        auto* b = new QCheckBox(tr(caption), group);
        boxes_ << b;
        grid->addWidget(b, row, 0);
        // Row 2 is the consumption box, whose cut-off date sits in the column beside it.
        if (row == 2) {
            date_ = new DateField(services.clock, group);
            // By default consumption data is cleared up to 30 days before today's date on the
            // program clock.
            date_->setDate(services.clock.today().addDays(-30));
            auto* dateRow = new QHBoxLayout;
            dateRow->addWidget(date_);
            dateRow->addStretch();
            grid->addLayout(dateRow, row, 1);
        }
        ++row;
    }
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* run = new QPushButton(tr("初始化"), this);
    auto* back = new QPushButton(tr("返回"), this);
    buttons->addWidget(run);
    buttons->addWidget(back);
    layout->addLayout(buttons);
    layout->addStretch();
    connect(run, &QPushButton::clicked, this, [this] { initialize(); });
    connect(back, &QPushButton::clicked, this, [this] { closeWindow(); });
}

QCheckBox* TFormxtcsh::box(const QString& caption) const {
    for (QCheckBox* b : boxes_)
        if (b->text() == caption) return b;
    return nullptr;
}

QPushButton* TFormxtcsh::button(const QString& caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

InitChoice TFormxtcsh::choice() const {
    InitChoice c;
    bool* flags[] = {&c.cards,   &c.deposits, &c.consumption, &c.categories, &c.goods,
                     &c.returns, &c.stockIn,  &c.countItems,  &c.reminders};
    for (int i = 0; i < boxes_.size(); ++i)
        *flags[i] = boxes_[i]->isChecked();
    // The date goes over as raw text; checkInit parses it and refuses anything that is not a valid
    // date.
    c.upTo = date_->text();
    return c;
}

void TFormxtcsh::initialize() {
    Prompt& prompt = services_.prompt;
    const InitChoice c = choice();
    const auto checked = checkInit(c);
    if (!checked) {
        prompt.warn(checked.message());
        if (checked.field() == "upTo") date_->edit()->setFocus();
        return;
    }
    if (!prompt.ask(tr("您确定要初始化吗？"), tr("提示"))) return;
    // One short transaction on the program's own connection: it stays on this thread.
    notice_.begin(tr("系统正在清空数据，请稍等..."));
    const auto done = initializeData(services_, c);
    notice_.end();
    if (!done) {
        // A failed transaction leaves the data unchanged, and the window stays open so the user
        // can try again.
        prompt.error(done.message(), done.refusal().caption);
        return;
    }
    prompt.info(tr("数据清除成功！"));
    closeWindow();
}
