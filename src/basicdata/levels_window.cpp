/*
 * Shows the card levels and the offer schemes in two grids, each loaded once when the window
 * opens. Add opens the matching dialog. Change first refuses the system row, then fills the dialog
 * from the current row. Each dialog's onSaved reloads its own grid. Delete refuses the system row,
 * asks, calls the ops function and reloads the grid whether or not it worked.
 */
#include "basicdata/levels_window.h"

#include "basicdata/level_dialog.h"
#include "basicdata/levels_ops.h"
#include "basicdata/scheme_dialog.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"

#include <QVBoxLayout>

TFormfyksz::TFormfyksz(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormfyksz", tr("会员设置信息"), parent) {
    levels_ = new GridPanel(
        services_.prompt, tr("会员等级设置"),
        {{"jbmc", tr("会员卡级别")},
         {"fwzk", tr("服务折扣")},
         {"cpzk", tr("产品折扣")},
         {"jfstart", tr("积分区间上")},
         {"jfend", tr("积分区间下")}},
        [this] { return levelRows(services_.db); }, this);
    levels_->addButton(tr("添加"), [this] { addLevel(); });
    levels_->addButton(tr("修改"), [this] { changeLevel(); });
    levels_->addButton(tr("删除"), [this] { deleteLevel(); });
    levels_->addButton(tr("返回"), [this] { closeWindow(); });
    schemes_ = new GridPanel(
        services_.prompt, tr("优惠方式设置"),
        {{"yhmc", tr("优惠名称")}, {"yhzl", tr("优惠种类")}, {"yhsm", tr("优惠说明")}},
        [this] { return schemeRows(services_.db); }, this);
    schemes_->addButton(tr("添加"), [this] { addScheme(); });
    schemes_->addButton(tr("修改"), [this] { changeScheme(); });
    schemes_->addButton(tr("删除"), [this] { deleteScheme(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(levels_);
    layout->addWidget(schemes_);
    resize(799, 628);
    levels_->reload();
    schemes_->reload();
}

void TFormfyksz::addLevel() {
    TFormxzjb dialog(services_, this);
    dialog.onSaved = [this] { levels_->reload(); };
    services_.dialogs.run(dialog);
}

void TFormfyksz::changeLevel() {
    // With no current row the button does nothing and shows no message.
    if (!levels_->hasCurrent()) return;
    const Row row = levels_->current();
    // Refused before the dialog opens, so the operator is warned before typing anything; saveLevel
    // would refuse the same name again on save.
    if (auto guard = checkLevelEditable(row.value("jbmc").toString()); !guard.ok()) {
        services_.prompt.warn(guard.message());
        return;
    }
    TFormxzjb dialog(services_, this);
    dialog.fill(levelForEdit(row));
    dialog.onSaved = [this] { levels_->reload(); };
    services_.dialogs.run(dialog);
}

void TFormfyksz::deleteLevel() {
    if (!levels_->hasCurrent()) return;
    const QString jbmc = levels_->current().value("jbmc").toString();
    if (auto guard = checkLevelEditable(jbmc); !guard.ok()) {
        services_.prompt.warn(guard.message());
        return;
    }
    if (!services_.prompt.ask(deleteLevelQuestion(jbmc))) return;
    // The global qualifier reaches the ops function that this member's name hides. Its grant check
    // runs only after the operator has agreed to delete.
    if (auto out = ::deleteLevel(services_, jbmc); !out.ok()) services_.prompt.error(out.message());
    // Reloads even after a failure so the grid shows what the table holds; the cursor returns to
    // the first row.
    levels_->reload();
}

void TFormfyksz::addScheme() {
    TFormxzyfzl dialog(services_, this);
    dialog.onSaved = [this] { schemes_->reload(); };
    services_.dialogs.run(dialog);
}

void TFormfyksz::changeScheme() {
    if (!schemes_->hasCurrent()) return;
    const Row row = schemes_->current();
    if (auto guard = checkSchemeEditable(row.value("yhmc").toString()); !guard.ok()) {
        services_.prompt.warn(guard.message());
        return;
    }
    TFormxzyfzl dialog(services_, this);
    dialog.fill(schemeForEdit(row));
    dialog.onSaved = [this] { schemes_->reload(); };
    services_.dialogs.run(dialog);
}

void TFormfyksz::deleteScheme() {
    if (!schemes_->hasCurrent()) return;
    const Row row = schemes_->current();
    const QString yhmc = row.value("yhmc").toString();
    if (auto guard = checkSchemeEditable(yhmc); !guard.ok()) {
        services_.prompt.warn(guard.message());
        return;
    }
    if (!services_.prompt.ask(deleteSchemeQuestion(yhmc))) return;
    // The row's iid decides what is deleted, while yhmc serves only the system check and the
    // question.
    if (auto out = ::deleteScheme(services_, row.value("iid"), yhmc); !out.ok())
        services_.prompt.error(out.message());
    schemes_->reload();
}
