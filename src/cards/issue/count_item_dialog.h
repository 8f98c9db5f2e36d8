#pragma once

#include <QDialog>
#include <functional>

#include "core/services.h"

class QLineEdit;
class QPushButton;

// TFormxzfwcs "次数续费": adds one service bought as a number of uses ("非套餐录入") or the services
// of a package ("套餐录入") to the pending count-item list of the card on the opener's screen.
class TFormxzfwcs : public QDialog {
    Q_OBJECT
  public:
    TFormxzfwcs(Services& services, std::function<QString()> cardNumber, std::function<QString()> memberName,
                QWidget* parent = nullptr);

    // "新增": the service field open, count and amount empty.
    void prepareAdd();
    // "修改": a pending row's service (fixed), category, count and amount.
    void prepareChange(const QString& service, const QString& category, const QString& count,
                       const QString& amount);

    QLineEdit* service() const { return service_; }
    QPushButton* serviceButton() const { return serviceButton_; }
    QLineEdit* category() const { return category_; }
    QLineEdit* count() const { return count_; }
    QLineEdit* amount() const { return amount_; }
    QLineEdit* package() const { return package_; }
    QPushButton* packageButton() const { return packageButton_; }
    QPushButton* confirmServiceButton() const { return confirmService_; }
    QPushButton* confirmPackageButton() const { return confirmPackage_; }

    // The two pickers behind the ">>>" buttons; tests replace them. The service picker gives the
    // service name and its category, nothing when it had no row; the package picker a name, or
    // nothing when not chosen.
    std::function<std::optional<std::pair<QString, QString>>()> pickService;
    std::function<std::optional<QString>()> pickPackage;

    void confirmService();
    void confirmPackage();
    void chooseService();
    void choosePackage();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Services& services_;
    std::function<QString()> cardNumber_;
    std::function<QString()> memberName_;
    QLineEdit* service_;
    QPushButton* serviceButton_;
    QLineEdit* category_;
    QLineEdit* count_;
    QLineEdit* amount_;
    QLineEdit* package_;
    QPushButton* packageButton_;
    QPushButton* confirmService_;
    QPushButton* confirmPackage_;
};

// TFormxzfwcs2 "次数续费": the same dialog for the renewal of an existing card's count items.
class TFormxzfwcs2 : public TFormxzfwcs {
    Q_OBJECT
  public:
    TFormxzfwcs2(Services& services, std::function<QString()> cardNumber, std::function<QString()> memberName,
                 QWidget* parent = nullptr);
};
