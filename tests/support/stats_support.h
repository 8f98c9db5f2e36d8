#pragma once

#include <QAbstractItemModel>
#include <QDir>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/query_base.h"
#include "platform/workbook_writer.h"

namespace stats_test {

// Records what an export would write.
struct RecordingWriter : WorkbookWriter {
    bool write(const QString&, const QStringList& t, const QList<QVariantList>& r, QString*) override {
        titles = t;
        rows = r;
        return true;
    }
    QStringList titles;
    QList<QVariantList> rows;
};

inline QStringList columnTexts(const QAbstractItemModel* model, int column) {
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->data(model->index(r, column)).toString();
    return out;
}

inline QStringList heads(const QAbstractItemModel* model) {
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->headerData(c, Qt::Horizontal).toString();
    return out;
}

// One field of every row of a list, read through the statement in its order.
inline QStringList listed(Database& db, const ListStatement& list, const QString& field) {
    QStringList out;
    const auto read = streamRows(db, list, -1, [&](const Row& r) {
        out << cellText(r.value(field));
        return true;
    });
    EXPECT_TRUE(read.ok()) << read.message().toStdString();
    return out;
}

// The figures of a totals statement (count and sums).
inline Totals figures(Database& db, const TotalsStatement& totals) {
    const auto read = readTotals(db, totals);
    EXPECT_TRUE(read.ok()) << read.message().toStdString();
    return read.ok() ? read.value() : Totals();
}

// With MULAN_SCREENSHOTS set, saves a picture of the window there.
inline void screenshot(QWidget& window, const QString& name, QSize size = {1280, 520}) {
    const QString dir = qEnvironmentVariable("MULAN_SCREENSHOTS");
    if (dir.isEmpty()) return;
    window.resize(size);
    window.grab().save(QDir(dir).filePath(name + ".png"));
}

} // namespace stats_test
