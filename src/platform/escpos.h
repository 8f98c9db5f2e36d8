#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Receipts for a thermal receipt printer in ESC/POS, the command language those printers share.
//
// A receipt is laid out as lines of text fitted to the paper: 32 columns on a 58 mm roll, 48 on
// 80 mm. A character the printer draws from its double-byte font (every Chinese character) takes
// two columns and is never split between lines.

namespace escpos {

// Columns of a paper width in millimetres: 58 → 32, 80 → 48 (any other width counts as 58).
int columnsForWidth(int widthMm);

// Text in the printer's encoding. A character the encoding cannot hold becomes a visible "?", so a
// name the printer cannot print still shows that something is missing.
class TextEncoder {
  public:
    explicit TextEncoder(const QString& encoding = QStringLiteral("GB18030"));
    bool isValid() const { return valid_; }
    QByteArray encode(const QString& text) const;
    // The text as the printer will show it: unencodable characters already replaced by "?".
    QString printable(const QString& text) const;
    // Columns the text takes on the paper: one per single-byte character, two per other character.
    int columns(const QString& text) const;

  private:
    QString encoding_;
    bool valid_ = false;
};

// One line of a receipt. `right` is printed flush right (an amount), `left` flush left or centred.
struct Line {
    enum class Kind { Text, Rule, Blank };
    Kind kind = Kind::Text;
    QString left;
    QString right;
    bool centred = false;
    bool bold = false;
    bool large = false;        // double height (the shop's name)
    bool preformatted = false; // already fitted (a table row): printed as it is, cut to the columns

    static Line text(const QString& left, const QString& right = {}, bool bold = false);
    static Line centre(const QString& text, bool bold = false, bool large = false);
    static Line rule();
    static Line blank();
};

// A whole receipt as the printer prints it, before encoding.
struct Receipt {
    QList<Line> lines;
};

// Lines of at most `columns` columns, each row of text broken at character boundaries (at a space
// when one is near), a Chinese character never cut in two.
QStringList wrap(const QString& text, int columns, const TextEncoder& encoder);

// The text lines of a receipt fitted to `columns`: amounts flush right, long texts wrapped, rules
// drawn with "-". What the printer prints, before the style commands.
QStringList fitted(const Receipt& receipt, int columns, const TextEncoder& encoder);

// The bytes of a receipt: initialise (ESC @), Chinese mode (FS &), every line fitted to the
// columns with its style (centred, double height, bold), then a feed and a cut (GS V). As many
// copies as asked, each one cut.
QByteArray encodeReceipt(const Receipt& receipt, int columns, const TextEncoder& encoder, int copies = 1);

// The pulse that opens the cash drawer on connector pin 2 (ESC p 0).
QByteArray drawerKick();

// The real-time status request about the paper (DLE EOT 4), and what its answer byte says.
QByteArray paperStatusRequest();
bool paperStatusAnswer(char byte); // a well-formed answer byte
bool paperStatusIsOut(char byte);  // the paper has run out

} // namespace escpos
