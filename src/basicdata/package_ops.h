#pragma once

#include <QList>
#include <QStringList>

#include "basicdata/ops_support.h"

// Packages: named bundles of prepaid service uses, one row of fy_tcb per line.
struct PackageLine {
    QString tcmc;
    QString fwxm;    // service name
    double kycs = 0; // number of uses
    double jfje = 0; // amount of this line
};

// What the operator typed into the package window.
struct PackageLineRequest {
    QString tcmc, fwxm, kycs, jfje;
};

// The service category whose items count items and packages are made of.
QString serviceCategory();

// Reads refuse with the database's message when the table cannot be read.

// The items the service picker offers, in catalogue order.
Outcome<QList<Row>> serviceItems(Database& db);

Outcome<QStringList> packageNames(Database& db);
// The same names as rows of the one field `tcmc`, for the grids that list packages.
Outcome<QList<Row>> packageNameRows(Database& db);
Outcome<QList<Row>> packageLineRows(Database& db, const QString& tcmc);
// The lines of a package, for the count items bought with it (card issue, renewal).
Outcome<QList<PackageLine>> packageLines(Database& db, const QString& tcmc);

// Adds one line; a package may hold the same service twice.
Outcome<Done> savePackageLine(Database& db, const PackageLineRequest& request);
QString deletePackageQuestion(const QString& tcmc);
Outcome<Done> deletePackage(Database& db, const QString& tcmc);
QString deletePackageLineQuestion(const QString& fwxm);
// Removes every line of the package with that service name.
Outcome<Done> deletePackageLine(Database& db, const QString& tcmc, const QString& fwxm);
