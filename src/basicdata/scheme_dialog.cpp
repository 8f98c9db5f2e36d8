/*
 * Builds the discount scheme form: a name, a kind combo and two alternative panels, one holding
 * the deposit ratio and one holding the cumulative threshold and conversion amount. The kind
 * decides which panel is visible, whether it changes, the dialog is shown or fill sets it. Save
 * hands all five texts to saveScheme whatever the kind. On success it clears the name, restores
 * the default numbers and puts focus back on the name for the next entry.
 */
#include "basicdata/scheme_dialog.h"

#include "basicdata/levels_ops.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFormxzyfzl::TFormxzyfzl(Services& services, QWidget* parent)
    : FieldDialog(services, "TFormxzyfzl", tr("优惠信息"), parent) {
    addLine("yhmc", tr("优惠名称"))->setMaxLength(100);
    QComboBox* kind = addCombo("yhzl", tr("优惠种类"), {depositKind(), conversionKind()});

    deposit_ = new QWidget(this);
    auto* depositRow = new QHBoxLayout(deposit_);
    depositRow->setContentsMargins(0, 0, 0, 0);
    depositRow->addWidget(new QLabel(tr("可消费金额=存款金额X"), deposit_));
    depositRow->addWidget(makeLine("ckyhl", KeyFilter::Numeric));
    auto* hint = new QLabel(tr("0.5表示打5折"), deposit_);
    hint->setStyleSheet("color: red");
    depositRow->addWidget(hint);

    conversion_ = new QWidget(this);
    auto* conversionRow = new QHBoxLayout(conversion_);
    conversionRow->setContentsMargins(0, 0, 0, 0);
    conversionRow->addWidget(new QLabel(tr("累计消费"), conversion_));
    conversionRow->addWidget(makeLine("ljxhje", KeyFilter::Numeric));
    conversionRow->addWidget(new QLabel(tr("元转换金额"), conversion_));
    conversionRow->addWidget(makeLine("zhje", KeyFilter::Numeric));

    form_->addRow(deposit_);
    form_->addRow(conversion_);
    finishForm({"yhmc", "yhzl"});
    connect(kind, &QComboBox::currentTextChanged, this, [this] { showPanelForKind(); });
    // Presets the deposit kind and the defaults (ratio 1, both conversion numbers 0), then syncs
    // the panels directly rather than relying on the combo signal.
    setText("yhzl", depositKind());
    resetNumbers();
    showPanelForKind();
    // Not resizable by the operator; it follows the panel that shows.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormxzyfzl::resetNumbers() {
    setText("ckyhl", "1");
    setText("ljxhje", "0");
    setText("zhje", "0");
}

void TFormxzyfzl::showPanelForKind() {
    // A kind that matches neither leaves the panels as they are.
    const QString kind = text("yhzl");
    if (kind == depositKind()) {
        conversion_->hide();
        deposit_->show();
    } else if (kind == conversionKind()) {
        deposit_->hide();
        conversion_->show();
    }
}

// Re-syncs after the base handling so that the visible panel matches the kind set while the dialog
// was hidden.
void TFormxzyfzl::showEvent(QShowEvent* event) {
    FieldDialog::showEvent(event);
    showPanelForKind();
}

void TFormxzyfzl::enterFrom(const QString& name) {
    if (name == "yhmc") {
        focusField("yhzl");
    } else if (name == "yhzl") {
        // Enter on the kind moves to the first field of the visible panel: the threshold when
        // conversion shows, the ratio when deposit shows.
        focusField(deposit_->isHidden() ? "ljxhje" : "ckyhl");
    } else if (name == "ljxhje") {
        focusField("zhje");
    } else if (name == "ckyhl" || name == "zhje") {
        // Enter on the last field of either panel saves.
        save();
    }
}

void TFormxzyfzl::fill(const SchemeRequest& r) {
    setText("yhmc", r.yhmc);
    setText("yhzl", r.yhzl);
    setText("ckyhl", r.ckyhl);
    setText("ljxhje", r.ljxhje);
    setText("zhje", r.zhje);
    showPanelForKind();
}

void TFormxzyfzl::save() {
    const auto out =
        saveScheme(services_, {text("yhmc"), text("yhzl"), text("ckyhl"), text("ljxhje"), text("zhje")});
    if (!accepted(out)) return;
    setText("yhmc", {});
    resetNumbers();
    focusField("yhmc");
    if (onSaved) onSaved();
}
