/*
 * Base for the modal entry dialogs. A subclass adds named line edits and combos to the form, calls
 * finishForm with the order in which Enter moves, and overrides save. Every field is kept in
 * fields_ by name, and text, setText, line, combo and focusField reach fields through that name.
 * Enter in a field moves to the next name in order_, and in the last one it calls save. A
 * subclass's save hands its Outcome to settle, which reports the result, clears the fields,
 * refocuses the first one, calls onSaved and decides whether to close.
 */
#include "basicdata/field_dialog.h"

#include "platform/prompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FieldDialog::FieldDialog(Services& services, const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    layout_ = new QVBoxLayout(this);
    form_ = new QFormLayout;
    layout_->addLayout(form_);
    // Wide enough that names, codes and notes fit without scrolling inside their boxes.
    setMinimumWidth(320);
}

// form_ must be taken out of layout_ and unparented before the group can own it; inserting at 0
// keeps the group above the button row even after finishForm.
void FieldDialog::placeFormInGroup(const QString& caption) {
    auto* group = new QGroupBox(caption, this);
    layout_->removeItem(form_);
    form_->setParent(nullptr);
    group->setLayout(form_);
    layout_->insertWidget(0, group);
}

QLineEdit* FieldDialog::makeLine(const QString& name, std::optional<KeyFilter> filter) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    if (filter) installKeyFilter(e, *filter);
    fields_.insert(name, e);
    // The name is captured by value, so each edit reports its own field to enterFrom.
    connect(e, &QLineEdit::returnPressed, this, [this, name] { enterFrom(name); });
    return e;
}

QLineEdit* FieldDialog::addLine(const QString& name, const QString& caption, std::optional<KeyFilter> filter,
                                const QString& hint, const QString& hintColour) {
    QLineEdit* e = makeLine(name, filter);
    if (hint.isEmpty()) {
        form_->addRow(caption, e);
    } else {
        // With a hint, the edit and a coloured label share one form row.
        auto* row = new QHBoxLayout;
        auto* note = new QLabel(hint, this);
        note->setStyleSheet(QString("color: %1").arg(hintColour));
        row->addWidget(e);
        row->addWidget(note);
        form_->addRow(caption, row);
    }
    return e;
}

QComboBox* FieldDialog::addCombo(const QString& name, const QString& caption, const QStringList& items,
                                 bool editable) {
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    c->setEditable(editable);
    c->addItems(items);
    // The combo starts with nothing selected even when it has items.
    c->setCurrentIndex(-1);
    // NoInsert stops typed text from being added to the item list.
    if (editable) c->setInsertPolicy(QComboBox::NoInsert);
    fields_.insert(name, c);
    // Only editable combos have a line edit, so only they take part in Enter navigation.
    if (c->lineEdit())
        connect(c->lineEdit(), &QLineEdit::returnPressed, this, [this, name] { enterFrom(name); });
    form_->addRow(caption, c);
    return c;
}

QLabel* FieldDialog::addNote(const QString& text, const QString& colour) {
    auto* note = new QLabel(text, this);
    note->setStyleSheet(QString("color: %1").arg(colour));
    form_->addRow(note);
    return note;
}

void FieldDialog::finishForm(const QStringList& order, const QString& saveText, const QString& backText) {
    order_ = order;
    save_ = new QPushButton(saveText, this);
    back_ = new QPushButton(backText, this);
    // Without autoDefault the buttons do not become the dialog's default, so Enter in a field
    // reaches returnPressed instead of clicking a button.
    for (QPushButton* b : {save_, back_}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save_);
    row->addWidget(back_);
    layout_->addLayout(row);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    connect(back_, &QPushButton::clicked, this, &QDialog::reject);
}

void FieldDialog::enterFrom(const QString& name) {
    const int i = order_.indexOf(name);
    // Names outside order_ ignore Enter.
    if (i < 0) return;
    // With a single-name order such as {lbmc}, Enter in that field saves at once.
    if (i == order_.size() - 1) {
        save();
        return;
    }
    focusField(order_.at(i + 1));
}

QLineEdit* FieldDialog::line(const QString& name) const {
    return qobject_cast<QLineEdit*>(fields_.value(name));
}
QComboBox* FieldDialog::combo(const QString& name) const {
    return qobject_cast<QComboBox*>(fields_.value(name));
}

QString FieldDialog::text(const QString& name) const {
    // Line edits are tried first, then combos; an unknown name gives an empty string.
    if (auto* e = line(name)) return e->text();
    if (auto* c = combo(name)) return c->currentText();
    return {};
}

void FieldDialog::setText(const QString& name, const QString& value) {
    if (auto* e = line(name)) {
        e->setText(value);
    } else if (auto* c = combo(name)) {
        const int i = c->findText(value);
        // A value not in the list clears a fixed combo but is shown as typed text in an editable
        // one, without adding an item.
        if (i >= 0 || !c->isEditable()) {
            c->setCurrentIndex(i);
        } else {
            c->setCurrentIndex(-1);
            c->setEditText(value);
        }
    }
}

void FieldDialog::clearFields(const QStringList& keep) {
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) {
        if (keep.contains(it.key())) continue;
        // Read-only line edits keep their text; combos are cleared through setText with an empty
        // value.
        if (auto* e = line(it.key()); e && !e->isReadOnly()) e->clear();
        if (combo(it.key())) setText(it.key(), {});
    }
}

void FieldDialog::focusField(const QString& name) {
    if (QWidget* w = fields_.value(name)) {
        w->setFocus();
        // Selecting all means the next keystroke replaces the old text.
        if (auto* e = line(name)) e->selectAll();
    }
}

void FieldDialog::showRefusal(const Refusal& refusal) {
    services_.prompt.warn(refusal.message, refusal.caption);
    // Focus moves to the refused field only when the refusal names one.
    if (!refusal.field.isEmpty()) focusField(refusal.field);
}

void FieldDialog::settle(const Outcome<Saved>& out, bool closeOnUpdate, bool closeOnInsert,
                         const QStringList& keep) {
    // Nothing below runs unless accepted passes the outcome.
    if (!accepted(out)) return;
    if (!out->message.isEmpty()) services_.prompt.info(out->message);
    clearFields(keep);
    if (!order_.isEmpty()) focusField(order_.first());
    if (onSaved) onSaved();
    // For example, the employee dialog passes true, false: an update closes the dialog, while an
    // insert keeps it open with the fields cleared.
    if (out->updated ? closeOnUpdate : closeOnInsert) accept();
}
