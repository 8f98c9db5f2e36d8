#pragma once

#include <QWidget>

#include "cards/issue/card_issue_ops.h"
#include "core/services.h"

class DateField;
class MemberEventsPage;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class RowsModel;

// The member form shared by card issue and member modification: group "会员信息", and the tabs
// "详细信息", "到期提醒" and "该会员的计次项目". It owns the field behaviours (level discount,
// scheme description, deposit bonus, birthday check, validity box, Enter order); the windows own
// the buttons and what they do.
class MemberForm : public QWidget {
    Q_OBJECT
  public:
    explicit MemberForm(Services& services, QWidget* parent = nullptr);

    void loadChoices();
    void clear();
    MemberFields fields() const;
    void setFields(const MemberFields& fields);
    // Moves the focus to the field a refusal names.
    void focusField(const QString& name);
    // The modification window's variant: fixed card data read-only, reminder and count tabs gone.
    void setEditMode();

    QLineEdit* cardNumber() const { return fykh_; }
    QLineEdit* name() const { return fyxm_; }
    QComboBox* level() const { return fydj_; }
    QLineEdit* password() const { return password_; }
    QLineEdit* confirmation() const { return confirmation_; }
    QLineEdit* discount() const { return fyzk_; }
    QComboBox* scheme() const { return yhfs_; }
    QLabel* schemeNoteLabel() const { return yhfssm_; }
    QLineEdit* deposit() const { return ckje_; }
    QLineEdit* spendable() const { return kxhje_; }
    QLineEdit* points() const { return fyjf_; }
    QCheckBox* validity() const { return validity_; }
    DateField* validUntil() const { return yxrq_; }
    QLineEdit* remark() const { return bzsm_; }
    QLineEdit* phone() const { return cphm_; }
    QLineEdit* birthday() const { return csrq_; }
    QLineEdit* hobby() const { return ppxh_; }
    DateField* joinDate() const { return drq_; }
    QTabWidget* tabs() const { return tabs_; }
    QWidget* detailsTab() const { return detailsTab_; }
    QWidget* eventsTab() const;
    QWidget* countTab() const { return countTab_; }

    MemberEventsPage* events() const { return events_; }
    QTableView* eventGrid() const;
    RowsModel* eventModel() const;
    QPushButton* addEventButton() const;
    QPushButton* changeEventButton() const;
    QPushButton* deleteEventButton() const;
    QTableView* countGrid() const { return countGrid_; }
    RowsModel* countModel() const { return countModel_; }
    QPushButton* addCountButton() const { return addCount_; }
    QPushButton* changeCountButton() const { return changeCount_; }
    QPushButton* deleteCountButton() const { return deleteCount_; }

    // The leaving-field rules, also run by the focus-out filter.
    void applyDepositBonus();
    void checkBirthday();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildMemberGroup();
    QWidget* buildDetailsTab();
    QWidget* buildCountTab();
    void setupEnterOrder();
    void showLevelDiscount();
    void showSchemeNote();
    void validityToggled(bool on);

    Services& services_;
    QLineEdit* fykh_;
    QLineEdit* fyxm_;
    QComboBox* fydj_;
    QLineEdit* password_;
    QLineEdit* confirmation_;
    QLineEdit* fyzk_;
    QComboBox* yhfs_;
    QLabel* yhfssm_;
    QLineEdit* ckje_;
    QLineEdit* kxhje_;
    QLineEdit* fyjf_;
    QCheckBox* validity_;
    DateField* yxrq_;
    QLineEdit* bzsm_;
    QLineEdit* cphm_;
    QLineEdit* csrq_;
    QLineEdit* dwzy_;
    QLineEdit* lxdh_;
    QLineEdit* email_;
    QLineEdit* ppxh_;
    QLineEdit* lxdz_;
    QLineEdit* qtxx_;
    DateField* drq_;
    QTabWidget* tabs_;
    QWidget* detailsTab_;
    MemberEventsPage* events_;
    QWidget* countTab_;
    QTableView* countGrid_;
    RowsModel* countModel_;
    QPushButton* addCount_;
    QPushButton* changeCount_;
    QPushButton* deleteCount_;
    QList<QWidget*> enterOrder_;
};
