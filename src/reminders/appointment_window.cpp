/*
 * Builds the appointment management window: filter fields, buttons, a grid over a QueryModel and a
 * record count. query() turns the filter widgets into an AppointmentFilter, asks listAppointments
 * for the query and hands it to the model. Each of new, change and delete ends by calling query()
 * again, so the grid and the count follow the database. lastNumber_ holds the "djh" of the row
 * last clicked or selected. After a reload the cursor is put back on that appointment by its
 * number rather than by its position, which shifts when rows are added or removed.
 */
#include "reminders/appointment_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/date_picker.h"
#include "core/grid.h"
#include "core/rows_model.h"
#include "platform/clock.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"
#include "reminders/appointment_dialog.h"
#include "reminders/appointment_ops.h"

TFormyygl::TFormyygl(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormyygl", tr("预约管理"), parent) {
    // exportGrid is a public member that can be replaced. The default sends the grid to the free
    // function of the same name, which needs the leading :: because the member hides it.
    exportGrid = [this](QTableView* view) { return ::exportGrid(view, services_); };

    auto* group = new QGroupBox(tr("查询条件"), this);
    card_ = new QLineEdit(group);
    card_->setObjectName("khkh");
    name_ = new QLineEdit(group);
    name_->setObjectName("khmc");
    from_ = new DateField(services.clock, group);
    from_->setObjectName("from");
    to_ = new DateField(services.clock, group);
    to_->setObjectName("to");
    state_ = new QComboBox(group);
    state_->setObjectName("sfjs");
    state_->addItems({QStringLiteral("所有"), QStringLiteral("是"), QStringLiteral("否")});
    // The casts give the braced list a single element type, QWidget*, so the loop can walk fields
    // of different classes.
    for (QWidget* w : {static_cast<QWidget*>(card_), static_cast<QWidget*>(name_)})
        w->setMaximumWidth(140);
    for (DateField* d : {from_, to_})
        d->setMaximumWidth(180);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(tr("会员卡号"), group));
    filters->addWidget(card_);
    filters->addWidget(new QLabel(tr("会员姓名"), group));
    filters->addWidget(name_);
    filters->addWidget(new QLabel(tr("预约日期从"), group));
    filters->addWidget(from_);
    filters->addWidget(new QLabel(tr("到"), group));
    filters->addWidget(to_);
    filters->addWidget(new QLabel(tr("是否完成"), group));
    filters->addWidget(state_);
    filters->addStretch();

    auto* buttons = new QHBoxLayout;
    auto button = [this, group, buttons](const char* caption, const char* name) {
        auto* b = new QPushButton(tr(caption), group);
        b->setObjectName(QString::fromLatin1(name));
        // With auto-default off, a focused button does not become the one that Enter presses.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* search = button("查询", "query");
    QPushButton* exportButton = button("导出Excel", "export");
    QPushButton* back = button("返回", "back");
    QPushButton* add = button("新增", "add");
    QPushButton* change = button("修改", "change");
    QPushButton* remove = button("删除", "remove");
    buttons->addStretch();
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(filters);
    groupLayout->addLayout(buttons);

    grid_ = new QTableView(this);
    grid_->setObjectName("grid");
    model_ = new QueryModel(services_.db, appointmentListColumns(), true, this);
    // A read failure inside the model arrives through this signal rather than through setQuery's
    // outcome, and is shown as an error.
    connect(model_, &QueryModel::readFailed, this,
            [this](const QString& m) { services_.prompt.error(m, tr("错误")); });
    configureGrid(grid_, model_);
    // These columns are counted from firstDataColumn(), not from zero, so they stay the fourth and
    // fifth listed columns.
    grid_->setColumnWidth(model_->firstDataColumn() + 3, 180);
    grid_->setColumnWidth(model_->firstDataColumn() + 4, 150);

    auto* status = new QHBoxLayout;
    auto* caption = new QLabel(tr("总记录数"), this);
    count_ = new QLabel(this);
    count_->setObjectName("count");
    for (QLabel* l : {caption, count_}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(90);
        status->addWidget(l);
    }
    status->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(grid_, 1);
    layout->addLayout(status);

    // Picking a date carries focus along the filters: from, then to, then the state box.
    connect(from_, &DateField::picked, this, [this] { to_->edit()->setFocus(); });
    connect(to_, &DateField::picked, this, [this] { state_->setFocus(); });
    connect(search, &QPushButton::clicked, this, &TFormyygl::query);
    connect(exportButton, &QPushButton::clicked, this, &TFormyygl::exportList);
    connect(back, &QPushButton::clicked, this, &TFormyygl::closeWindow);
    connect(add, &QPushButton::clicked, this, &TFormyygl::addAppointments);
    connect(change, &QPushButton::clicked, this, &TFormyygl::changeAppointment);
    connect(remove, &QPushButton::clicked, this, &TFormyygl::deleteAppointment);
    // A click records the row's number, which changeAppointment returns to after its reload.
    connect(grid_, &QTableView::clicked, this,
            [this](const QModelIndex& index) { rememberRow(index.row()); });

    // The window opens on the last 90 days and lists them at once: from is set to today minus 90
    // days and to is set to today.
    const QDate today = services.clock.today();
    from_->setDate(today.addDays(-90));
    to_->setDate(today);
    query();
}

bool TFormyygl::query() {
    // The dates pass as typed text. listAppointments checks them and refuses with field "from" or
    // "to".
    const AppointmentFilter filter{card_->text(), name_->text(), from_->text(), to_->text(),
                                   state_->currentText()};
    const Outcome<PagedQuery> list = listAppointments(filter);
    if (!list) {
        services_.prompt.warn(list.message(), list.refusal().caption);
        // Focus goes to the refused date field so it can be corrected straight away.
        if (list.field() == "from") from_->edit()->setFocus();
        if (list.field() == "to") to_->edit()->setFocus();
        return false;
    }
    if (const auto shown = model_->setQuery(list.value()); !shown) {
        services_.prompt.error(shown.message(), shown.refusal().caption);
        return false;
    }
    // The count is only set after both steps succeed, so a refusal leaves the previous count
    // showing.
    count_->setText(QString::number(model_->rowCount()));
    return true;
}

// -1 means there is no usable row: either there is no current index, or the index lies past the
// rows the model now holds. Callers then act on nothing.
int TFormyygl::currentRow() const {
    const QModelIndex index = grid_->currentIndex();
    return index.isValid() && index.row() < model_->rowCount() ? index.row() : -1;
}

void TFormyygl::setCurrentRow(int row) {
    // A row out of range, such as one moveToNumber may pass, changes nothing.
    if (row < 0 || row >= model_->rowCount()) return;
    // Both the current index (on the first data column) and the row selection are set, then the
    // number is remembered as if the row had been clicked.
    grid_->setCurrentIndex(model_->index(row, model_->firstDataColumn()));
    grid_->selectRow(row);
    rememberRow(row);
}

void TFormyygl::rememberRow(int row) {
    if (row >= 0 && row < model_->rowCount()) lastNumber_ = model_->value(row, "djh").toString();
}

void TFormyygl::moveToNumber(const QString& djh) {
    setCurrentRow(model_->rowWhere("djh", djh));
}

void TFormyygl::addAppointments() {
    TFormxzyy dialog(services_, this);
    dialog.reset();
    // The saved signal carries the new number. The list is read again and the cursor is moved onto
    // it, wherever the time order placed it.
    connect(&dialog, &TFormxzyy::saved, this, [this](const QString& djh) {
        query();
        moveToNumber(djh);
    });
    services_.dialogs.run(dialog);
}

void TFormyygl::changeAppointment() {
    const int row = currentRow();
    if (row < 0) return;
    TFormxzyy dialog(services_, this);
    dialog.prepareChange(model_->rowAt(row));
    services_.dialogs.run(dialog);
    // The number is taken before query() replaces the rows. lastNumber_ is preferred, and the
    // row's own djh is used only when nothing has been remembered yet.
    const QString djh = lastNumber_.isEmpty() ? model_->value(row, "djh").toString() : lastNumber_;
    // The list is reloaded whether or not the dialog saved, since the result of run is not looked
    // at.
    query();
    moveToNumber(djh);
}

void TFormyygl::deleteAppointment() {
    const int row = currentRow();
    if (row < 0) return;
    // A booking deleted by a slip of the mouse could not be told to the customer; ask first.
    if (!services_.prompt.ask(tr("您确定要删除此条记录吗？"))) return;
    // The delete goes by the row's iid, not its number.
    const Outcome<> deleted = ::deleteAppointment(services_.db, model_->value(row, "iid").toLongLong());
    if (!deleted) services_.prompt.error(deleted.message(), deleted.refusal().caption);
    // The list is read again even after a refused delete, so the grid shows the table as it now
    // stands.
    query();
}

void TFormyygl::exportList() {
    // An empty list exports nothing.
    if (model_->rowCount() == 0) return;
    exportGrid(grid_);
}
