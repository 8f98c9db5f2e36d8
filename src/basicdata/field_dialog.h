#pragma once

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

#include "basicdata/ops_support.h"
#include "core/key_filter.h"
#include "core/services.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The shape of the basic-data dialogs: named fields in a form, Enter moving from field to field
// and saving in the last one, and "保存"/"返回". Subclasses read the fields into a request, call
// their operation and hand the outcome to settle().
class FieldDialog : public QDialog {
    Q_OBJECT
  public:
    FieldDialog(Services& services, const QString& objectName, const QString& title,
                QWidget* parent = nullptr);

    QString text(const QString& name) const;
    void setText(const QString& name, const QString& value);
    QWidget* fieldWidget(const QString& name) const { return fields_.value(name); }
    QLineEdit* line(const QString& name) const;
    QComboBox* combo(const QString& name) const;
    QPushButton* saveButton() const { return save_; }
    QPushButton* backButton() const { return back_; }

    // Run after every successful save, so that the opener reloads its lists.
    std::function<void()> onSaved;

    virtual void save() = 0;

  protected:
    QLineEdit* addLine(const QString& name, const QString& caption, std::optional<KeyFilter> filter = {},
                       const QString& hint = {}, const QString& hintColour = "red");
    QComboBox* addCombo(const QString& name, const QString& caption, const QStringList& items,
                        bool editable = true);
    QLabel* addNote(const QString& text, const QString& colour = "blue");
    // Adds the buttons; call last. Enter moves along `order` and saves in its last field.
    void finishForm(const QStringList& order, const QString& saveText = tr("保存"),
                    const QString& backText = tr("返回"));
    // A registered field that the subclass places itself (panels that show and hide).
    QLineEdit* makeLine(const QString& name, std::optional<KeyFilter> filter = {});
    // Puts the form's fields inside a titled group, for dialogs that show one around them.
    void placeFormInGroup(const QString& caption);
    // Moves the focus along the order; Enter in the last field saves.
    virtual void enterFrom(const QString& name);
    void setEnterOrder(const QStringList& order) { order_ = order; }

    void clearFields(const QStringList& keep = {});
    void focusField(const QString& name);
    // Shows a refusal and focuses its field; true when the outcome was not a refusal.
    template <class T> bool accepted(const Outcome<T>& out) {
        if (out.ok()) return true;
        showRefusal(out.refusal());
        return false;
    }
    void showRefusal(const Refusal& refusal);
    // The common end of a name-keyed save: message, fields cleared, focus back, opener told, and
    // the dialog closed when `close` says so.
    void settle(const Outcome<Saved>& out, bool closeOnUpdate, bool closeOnInsert,
                const QStringList& keep = {});

    Services& services_;
    QFormLayout* form_;
    QVBoxLayout* layout_;

  private:
    QHash<QString, QWidget*> fields_;
    QStringList order_;
    QPushButton* save_ = nullptr;
    QPushButton* back_ = nullptr;
};
