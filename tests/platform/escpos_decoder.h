#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reads captured receipt printer bytes back as the printer would act on them: the ESC/POS commands
// by name ("ESC @", "GS V 1", "ESC p 0 25 250") and the text lines with the style they print in.
struct DecodedLine {
    QString text;
    bool bold = false;
    bool large = false; // double height
};

struct DecodedReceipt {
    QStringList commands; // in order, text lines as "LF"
    QList<DecodedLine> lines;
    QStringList unknown; // bytes no command starts with (hex), should stay empty

    QStringList texts() const;
    int count(const QString& command) const { return int(commands.count(command)); }
    // The commands with the text lines left out.
    QStringList controls() const;
};

DecodedReceipt decodeEscPos(const QByteArray& bytes, const QString& encoding = QStringLiteral("GB18030"));

// Columns a printed text takes: two for every double-byte character.
int printedColumns(const QString& text);
