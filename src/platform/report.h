#pragma once

#include <optional>

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// A banded report: page header, title, column heads, detail lines, summary and page footer,
// laid out into pages and painted on a preview, a printer, a PDF file or an image.
//
// Every length is in millimetres. Page coordinates are measured from the top-left corner of the
// paper. The printable area is the paper less the margins; leftMarginMm, when given, is the left
// margin itself (the shop's print-margin setting), in place of marginsMm's left.

enum class ReportAlign { Left, Center, Right };

struct ReportStyle {
    double pointSize = 10.0;
    bool bold = false;
};

struct ReportColumn {
    QString caption;
    double widthMm = 0; // 0: a share of the width the fixed-width columns leave over
    ReportAlign align = ReportAlign::Left;
    double stretch = 1; // weight of that share among the columns without a width
};

// A text placed at a position on a free line.
struct ReportSegment {
    QString text;
    double xMm = 0;     // from the left edge of the printable area
    double widthMm = 0; // 0: up to the right edge of the printable area
    ReportAlign align = ReportAlign::Left;
};

// One line of a band. A text containing '\n' prints as several lines and makes its line taller.
struct ReportLine {
    enum class Kind {
        Text,       // one text across the printable width
        Cells,      // one text per column of the document, under the column heads
        Fields,     // texts in equal slots across the printable width
        Segments,   // texts at given positions
        Rule,       // a horizontal rule across the printable width
        Space,      // empty room (a place to sign)
        PageNumber, // prefix followed by the number of the page it lands on (1-based)
    };

    Kind kind = Kind::Text;
    QList<ReportSegment> segments; // the texts; Cells and Fields use only their text
    ReportStyle style;
    double heightMm = 0; // Space: its height; Rule: room taken (0: a small gap)

    static ReportLine text(const QString& text, ReportAlign align = ReportAlign::Left,
                           ReportStyle style = {});
    // Cells line up with ReportDocument::columns; missing cells stay empty, extra cells are dropped.
    static ReportLine cells(const QStringList& cells, ReportStyle style = {});
    // Texts in equal slots across the printable width: fields({"卡号：8001", "日期：24-03-05"}).
    static ReportLine fields(const QStringList& texts, ReportStyle style = {});
    static ReportLine at(const QList<ReportSegment>& segments, ReportStyle style = {});
    static ReportLine rule(double heightMm = 0);
    static ReportLine space(double heightMm);
    static ReportLine pageNumber(const QString& prefix, ReportAlign align = ReportAlign::Right,
                                 ReportStyle style = {});
};

struct ReportDocument {
    QString name; // job name on the printer, title of the PDF
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};
    std::optional<double> leftMarginMm; // the left margin itself; the shop's print-margin setting goes here
    int copies = 1;                     // printer copies; the preview and a PDF show one copy
    QString fontFamily;                 // empty: reportFontFamily()

    QList<ReportLine> pageHeader; // top of every page
    QList<ReportLine> title;      // below the page header, first page only
    // Below the title on a receipt roll only (receipt_printer.h): the roll goes home with the
    // customer, who needs what the counter's page copy leaves out (the card charged). Pages skip it.
    QList<ReportLine> rollOnly;
    QList<ReportColumn> columns; // heads repeated on every page above the detail lines
    ReportStyle headStyle{10, true};
    bool rulesAroundHeads = false; // a rule above and below the column heads
    QList<ReportLine> detail;      // flows across as many pages as needed
    bool ruleBelowEachDetail = false;
    QList<ReportLine> summary;    // after the last detail line, last page only
    QList<ReportLine> pageFooter; // bottom of every page

    void addRow(const QStringList& cells) { detail << ReportLine::cells(cells); }
    void addLine(const ReportLine& line) { detail << line; }

    // A sheet of custom size, e.g. a receipt roll 80 mm wide.
    static QPageSize paper(double widthMm, double heightMm);
    QSizeF paperSizeMm() const; // with the orientation applied
};

// One positioned piece of a laid-out page.
struct ReportItem {
    enum class Kind { Text, Rule };
    Kind kind = Kind::Text;
    QRectF rectMm; // a rule runs along the top edge of its rect
    QString text;
    ReportAlign align = ReportAlign::Left;
    ReportStyle style;
};

struct ReportPage {
    QList<ReportItem> items;
};

struct ReportLayout {
    QSizeF paperMm;
    QRectF printableMm;
    QList<ReportPage> pages;

    int pageCount() const { return int(pages.size()); }
    // Texts of a page (0-based) from top to bottom, left to right within a line.
    QStringList pageTexts(int page) const;
    // The first text item on a page equal to text, or nullptr.
    const ReportItem* find(int page, const QString& text) const;
    int ruleCount(int page) const;
};

// Height of one text line of a style, in millimetres.
double reportLineHeightMm(const ReportStyle& style);

ReportLayout layoutReport(const ReportDocument& document);

// The font family used when a document names none: the family set (the `report_font` setting),
// or when it is not installed, or would not give back the drawn text from a saved PDF, the first
// installed CJK family that does.
QString reportFontFamily();
void setReportFontFamily(const QString& family);

// Paints one laid-out page on a painter whose device has dotsPerMm device units per millimetre,
// the device origin being the top-left corner of the paper.
void paintReportPage(QPainter& painter, const ReportLayout& layout, int page, double dotsPerMm,
                     const QString& fontFamily = {});

QImage renderReportPage(const ReportDocument& document, int page, double dpi = 150);

// Writes one copy of every page; false with a reason when the file cannot be written.
bool exportReportPdf(const ReportDocument& document, const QString& path, QString* error = nullptr);

// Where windows send reports. Windows hold one and tests give them a RecordingReportRenderer;
// DialogReportRenderer (report_output.h) is the real one.
class ReportRenderer {
  public:
    virtual ~ReportRenderer() = default;
    // On screen; the user prints from the preview.
    virtual void preview(const ReportDocument& document) = 0;
    // Straight to the default printer (a preview when no printer is installed).
    virtual void print(const ReportDocument& document) = 0;
};

// Records every report it is given, for tests.
class RecordingReportRenderer : public ReportRenderer {
  public:
    enum class Mode { Preview, Print };
    struct Shown {
        Mode mode;
        ReportDocument document;
    };

    void preview(const ReportDocument& document) override { shown.append({Mode::Preview, document}); }
    void print(const ReportDocument& document) override { shown.append({Mode::Print, document}); }

    int count(Mode mode) const;
    // Every text of every page of the i-th report, in page order.
    QStringList texts(int i) const;
    ReportLayout layout(int i) const { return layoutReport(shown.at(i).document); }

    QList<Shown> shown;
};
