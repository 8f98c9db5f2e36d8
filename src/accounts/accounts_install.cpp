/*
 * Registers the account check window under "s_zhhd" and opens one card's account statement as a
 * modal dialog. The dialog wraps a statement window as its only child.
 */
#include "accounts/accounts_install.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/reconciliation_window.h"
#include "accounts/statement_window.h"
#include "core/main_window.h"
#include "core/services.h"
#include "platform/dialog_runner.h"

void installAccounts(MainWindow& main) {
    main.registerWindow("s_zhhd", [](MainWindow& m) { return new ReconciliationWindow(m.services()); });
}

void openAccountStatement(Services& services, const QString& fykh, QWidget* from) {
    QDialog dialog(from);
    dialog.setObjectName("AccountStatementDialog");
    dialog.setWindowTitle(QObject::tr("会员账户明细"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* window = new AccountStatementWindow(services, fykh, &dialog);
    // Closing the window must not delete it. The dialog lives on this function's stack and deletes
    // the window as its child when it goes out of scope.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    layout->addWidget(window);
    // If the statement window has a button named "close", that button rejects the dialog, which
    // ends the modal run.
    if (auto* close = window->findChild<QPushButton*>("close"))
        QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.resize(window->size());
    services.dialogs.run(dialog);
}
