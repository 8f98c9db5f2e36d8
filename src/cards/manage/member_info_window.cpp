/*
 * Shows one card row in a modal, read-only dialog. Each listed column becomes a read-only line
 * edit, filled with the row's display text, placed under its caption in a form and named after its
 * column. A single back button closes the dialog by rejecting it. fieldText reads a field back
 * through that object name.
 */
#include "cards/manage/member_info_window.h"

#include "core/rows_model.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormfykxx::TFormfykxx(const Row& card, QWidget* parent) : QDialog(parent) {
    setObjectName("TFormfykxx");
    setWindowTitle(tr("会员信息查询"));
    setModal(true);
    setMinimumWidth(320);

    const QList<QPair<QString, QString>> fields = {
        {"fykh", tr("会员卡号：")}, {"fyxm", tr("会员姓名：")},  {"yhfs", tr("优惠方式：")},
        {"fydj", tr("会员等级：")}, {"fyjf", tr("会员积分：")},  {"ljxhje", tr("累计消费：")},
        {"bzsm", tr("备    注：")}, {"kxhje", tr("余    额：")},
    };
    auto* form = new QFormLayout;
    // Each edit takes the column key as its object name, and fieldText later finds the edit by
    // that name through findChild.
    for (const auto& [column, caption] : fields) {
        auto* edit = new QLineEdit(RowsModel::displayText(card.value(column)), this);
        edit->setObjectName(column);
        edit->setReadOnly(true);
        form->addRow(caption, edit);
    }
    auto* back = new QPushButton(tr("返回"), this);
    back->setObjectName("back");
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// A column not in the list has no child of that name, so it returns an empty string instead of
// failing.
QString TFormfykxx::fieldText(const QString& column) const {
    const auto* edit = findChild<QLineEdit*>(column);
    return edit ? edit->text() : QString();
}
