#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Writes one sheet of a real .xlsx workbook: a title row, then one row per record with every cell
// formatted as text. A null value leaves its cell empty (but still text-formatted).
class WorkbookWriter {
  public:
    // A workbook of members' phone numbers is the owner's only from its creation; other exports
    // get the modes the user's umask gives.
    bool ownerOnly = false;

    virtual ~WorkbookWriter() = default;
    virtual bool write(const QString& path, const QStringList& titles, const QList<QVariantList>& rows,
                       QString* error);
};
