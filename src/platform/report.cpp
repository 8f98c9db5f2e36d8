/*
 * Lays out a ReportDocument on pages in millimetres and paints the result to images or PDF.
 * layoutReport works out the printable rectangle and runs Paginator, which places the page header,
 * the title on the first page, the column heads, the detail lines and the summary, starting a new
 * page whenever a line does not fit above the footer. paintReportPage turns those millimetre
 * rectangles into device dots and draws rules and text, shrinking text that overflows its cell.
 * The font family is resolved once per preferred family and cached, favouring an installed family
 * whose CJK glyphs map back to their own characters in a PDF.
 */
#include "platform/report.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>

#include <algorithm>

namespace {

// One point is 25.4/72 ≈ 0.353 mm; with 1.4 line spacing a 10-point line is about 4.94 mm tall.
constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kLineSpacing = 1.4;
// Height a rule takes when its line gives none; also the room kept for each rule around the heads
// and below detail lines.
constexpr double kDefaultRuleRoomMm = 1.5;
constexpr double kCellPaddingMm = 0.6;
constexpr double kRulePenMm = 0.25;
constexpr double kSmallestScale = 0.6;

// CRLF is replaced first so "a\r\nb" gives two lines, not three; a lone '\r' also breaks a line
// here.
QStringList splitLines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

int lineCount(const QString& text) {
    return int(splitLines(text).size());
}

QString normalised(const QString& text) {
    return splitLines(text).join(QLatin1Char('\n'));
}

struct ColumnSpan {
    double x;
    double width;
    ReportAlign align;
};

// Fixed-width columns take their millimetres and stretch columns share what is left. Example: 180
// mm printable with columns of 30 mm, stretch 2 and stretch 1: share is 150 / 3 = 50, so widths
// 30, 100, 50 at x 0, 30, 130. Negative stretch counts as zero; fixed widths over the page leave
// stretch columns width 0.
QList<ColumnSpan> columnSpans(const QList<ReportColumn>& columns, double printableWidth) {
    double fixed = 0;
    double weights = 0;
    for (const auto& c : columns) {
        if (c.widthMm > 0)
            fixed += c.widthMm;
        else
            weights += std::max(0.0, c.stretch);
    }
    const double share = weights > 0 ? std::max(0.0, printableWidth - fixed) / weights : 0;
    QList<ColumnSpan> spans;
    double x = 0;
    for (const auto& c : columns) {
        const double w = c.widthMm > 0 ? c.widthMm : share * std::max(0.0, c.stretch);
        spans.append({x, w, c.align});
        x += w;
    }
    return spans;
}

// Fills out_.pages top to bottom. y_ is the current top in mm, flowing_ counts detail and summary
// lines on the current page, and footerHeight_ is kept free at the bottom of every page.
class Paginator {
  public:
    Paginator(const ReportDocument& doc, ReportLayout& out) : doc_(doc), out_(out) {
        spans_ = columnSpans(doc.columns, out.printableMm.width());
        footerHeight_ = bandHeight(doc.pageFooter);
    }

    void run() {
        startPage();
        for (const auto& line : doc_.detail) {
            const double ruleRoom = doc_.ruleBelowEachDetail ? kDefaultRuleRoomMm : 0;
            makeRoom(heightOf(line) + ruleRoom);
            place(line);
            if (doc_.ruleBelowEachDetail) place(ReportLine::rule());
        }
        const double summary = bandHeight(doc_.summary);
        // Keeps the summary together: when it does not fit on this page but would on a fresh one,
        // and this page already holds flowing lines, the page breaks before it. A summary too tall
        // for any page breaks line by line instead.
        if (summary > 0 && y_ + summary > bottom() && flowing_ > 0 && summary <= freshRoom()) breakPage();
        for (const auto& line : doc_.summary) {
            makeRoom(heightOf(line));
            place(line);
        }
        finishPage();
    }

  private:
    double bottom() const { return out_.printableMm.bottom() - footerHeight_; }

    // Room for flowing lines on a page after the first, below the repeated header and heads.
    double freshRoom() const {
        return bottom() - out_.printableMm.top() - bandHeight(doc_.pageHeader) - headsHeight();
    }

    // The tallest caption in lines times the head line height, plus the room of both rules when
    // they are drawn.
    double headsHeight() const {
        if (doc_.columns.isEmpty()) return 0;
        double h = reportLineHeightMm(doc_.headStyle);
        for (const auto& c : doc_.columns)
            h = std::max(h, lineCount(c.caption) * reportLineHeightMm(doc_.headStyle));
        return h + (doc_.rulesAroundHeads ? 2 * kDefaultRuleRoomMm : 0);
    }

    double bandHeight(const QList<ReportLine>& band) const {
        double h = 0;
        for (const auto& line : band)
            h += heightOf(line);
        return h;
    }

    // Text kinds take their tallest segment's line count times the style's line height: two lines
    // at 9 points give 2 × 9 × 0.353 × 1.4 ≈ 8.9 mm.
    double heightOf(const ReportLine& line) const {
        switch (line.kind) {
        case ReportLine::Kind::Rule:
            return line.heightMm > 0 ? line.heightMm : kDefaultRuleRoomMm;
        case ReportLine::Kind::Space:
            return std::max(0.0, line.heightMm);
        default:
            break;
        }
        int lines = 1;
        for (const auto& s : line.segments)
            lines = std::max(lines, lineCount(s.text));
        return lines * reportLineHeightMm(line.style);
    }

    // A line that does not fit goes to the next page, unless the page holds no flowing line yet:
    // a line taller than a whole page is then placed anyway and clipped, rather than looping.
    void makeRoom(double height) {
        // The 1e-9 tolerance keeps a line that exactly fills the page, after floating-point sums,
        // on that page.
        if (y_ + height > bottom() + 1e-9 && flowing_ > 0) breakPage();
    }

    void breakPage() {
        finishPage();
        startPage();
    }

    // Header, title and heads go through put, not place, so they never count as flowing lines and
    // never trigger a break themselves.
    void startPage() {
        out_.pages.append(ReportPage{});
        y_ = out_.printableMm.top();
        flowing_ = 0;
        const bool first = out_.pages.size() == 1;
        for (const auto& line : doc_.pageHeader)
            put(line);
        if (first)
            for (const auto& line : doc_.title)
                put(line);
        if (!doc_.columns.isEmpty()) {
            if (doc_.rulesAroundHeads) put(ReportLine::rule());
            QStringList captions;
            for (const auto& c : doc_.columns)
                captions << c.caption;
            put(ReportLine::cells(captions, doc_.headStyle));
            if (doc_.rulesAroundHeads) put(ReportLine::rule());
        }
    }

    // The footer starts at bottom(), the top of the reserved footer room, wherever the content
    // ended.
    void finishPage() {
        y_ = bottom();
        for (const auto& line : doc_.pageFooter)
            put(line);
    }

    void place(const ReportLine& line) {
        put(line);
        ++flowing_;
    }

    // y_ advances by the line's height for every kind, including spaces, which add no item.
    void put(const ReportLine& line) {
        const double h = heightOf(line);
        const QRectF area = out_.printableMm;
        auto& items = out_.pages.last().items;
        switch (line.kind) {
        case ReportLine::Kind::Rule:
            // A rule is a zero-height rectangle at the vertical middle of its room, across the
            // full printable width.
            items.append({ReportItem::Kind::Rule,
                          QRectF(area.left(), y_ + h / 2, area.width(), 0),
                          {},
                          ReportAlign::Left,
                          line.style});
            break;
        case ReportLine::Kind::Space:
            break;
        case ReportLine::Kind::Fields: {
            // Fields share the width evenly: three fields on 180 mm get 60 mm slots.
            const double slot = line.segments.isEmpty() ? 0 : area.width() / line.segments.size();
            for (int i = 0; i < line.segments.size(); ++i) {
                const QString text = normalised(line.segments.at(i).text);
                if (!text.isEmpty())
                    items.append({ReportItem::Kind::Text, QRectF(area.left() + i * slot, y_, slot, h), text,
                                  ReportAlign::Left, line.style});
            }
            break;
        }
        case ReportLine::Kind::Cells:
            // Cells beyond the document's column count are dropped.
            for (int i = 0; i < line.segments.size() && i < spans_.size(); ++i) {
                const QString text = normalised(line.segments.at(i).text);
                if (text.isEmpty()) continue;
                const auto& span = spans_.at(i);
                items.append({ReportItem::Kind::Text, QRectF(area.left() + span.x, y_, span.width, h), text,
                              span.align, line.style});
            }
            break;
        default:
            for (const auto& s : line.segments) {
                QString text = normalised(s.text);
                // The page count equals the current page's number, since pages are only appended:
                // a prefix "Page " on the third page becomes "Page 3".
                if (line.kind == ReportLine::Kind::PageNumber) text += QString::number(out_.pages.size());
                if (text.isEmpty()) continue;
                const double x = area.left() + s.xMm;
                // A segment with no width runs to the right edge of the printable area.
                const double w = s.widthMm > 0 ? s.widthMm : std::max(0.0, area.right() - x);
                items.append({ReportItem::Kind::Text, QRectF(x, y_, w, h), text, s.align, line.style});
            }
            break;
        }
        y_ += h;
    }

    const ReportDocument& doc_;
    ReportLayout& out_;
    QList<ColumnSpan> spans_;
    double footerHeight_ = 0;
    double y_ = 0;
    int flowing_ = 0;
};

Qt::Alignment qtAlign(ReportAlign align) {
    switch (align) {
    case ReportAlign::Center:
        return Qt::AlignHCenter;
    case ReportAlign::Right:
        return Qt::AlignRight;
    case ReportAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

// A text wider than its cell is drawn smaller, down to kSmallestScale of its size, so figures stay
// whole; what still does not fit loses whole characters at its end rather than showing half a glyph.
QString fitted(const QString& text, QFont& font, const QPaintDevice* device, double width) {
    // Example: a cell of 100 px and text 125 px wide shrinks the font to 0.8 of its size; at 250
    // px wide the factor 0.4 is raised to 0.6 and characters are then cut. The font is changed in
    // place so the caller draws with the shrunk size; it must already have a pixel size.
    auto widest = [&](const QFontMetricsF& metrics, const QStringList& lines) {
        double w = 0;
        for (const auto& line : lines)
            w = std::max(w, metrics.horizontalAdvance(line));
        return w;
    };
    QStringList lines = text.split(QLatin1Char('\n'));
    const double natural = widest(QFontMetricsF(font, device), lines);
    if (natural <= width) return text;
    const int size = font.pixelSize();
    font.setPixelSize(std::max(1, int(size * std::max(kSmallestScale, width / natural))));
    const QFontMetricsF metrics(font, device);
    for (auto& line : lines)
        while (!line.isEmpty() && metrics.horizontalAdvance(line) > width)
            line.chop(line.size() > 1 && line.at(line.size() - 1).isLowSurrogate() ? 2 : 1);
    return lines.join(QLatin1Char('\n'));
}

// Tried in this order after the preferred family, and also given to every painted font as its
// fallbacks.
QStringList fallbackFamilies() {
    return {QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Source Han Sans SC"),
            QStringLiteral("Microsoft YaHei"),
            QStringLiteral("SimSun"),
            QStringLiteral("Droid Sans Fallback")};
}

// Whether a PDF reader gets back the Chinese text drawn in the family. A PDF maps every embedded
// glyph back to one character, the lowest code point the font draws with it; a font that draws an
// ideograph and its Kangxi radical with one glyph (日 and ⽇, 金 and ⾦) makes readers give back the
// radical, so a saved report is not found by "金额" nor by a member's surname 黄.
bool mapsTextBackCleanly(const QString& family) {
    // Results are cached per family for the life of the program, since the check scans every code
    // point in the Basic Multilingual Plane.
    static QHash<QString, bool> known;
    if (const auto it = known.constFind(family); it != known.constEnd()) return *it;
    const QRawFont raw = QRawFont::fromFont(QFont(family));
    bool clean = raw.isValid();
    if (clean) {
        QList<QChar> chars;
        for (char32_t uc = 0; uc < 0x10000; ++uc)
            if (!QChar::isSurrogate(uc)) chars.append(QChar(char16_t(uc)));
        QList<quint32> glyphs(chars.size());
        int count = int(glyphs.size());
        raw.glyphIndexesForChars(chars.constData(), int(chars.size()), glyphs.data(), &count);
        QList<quint32> glyphOf(0x10000, 0);
        QHash<quint32, char16_t> lowest;
        for (int i = 0; i < count; ++i) {
            glyphOf[chars[i].unicode()] = glyphs[i];
            // Records, for each glyph, the lowest code point that draws with it; glyph 0 means not
            // drawn and maps to nothing.
            if (glyphs[i] != 0 && !lowest.contains(glyphs[i])) lowest.insert(glyphs[i], chars[i].unicode());
        }
        // CJK punctuation, ideographs and full-width forms must each come back as themselves.
        auto ownsItsGlyphs = [&](char16_t uc) {
            const quint32 g = glyphOf[uc];
            // A character the font does not draw passes, since fallback fonts draw it.
            return g == 0 || lowest.value(g) == uc;
        };
        for (char16_t uc = 0x3000; clean && uc <= 0x303F; ++uc)
            clean = ownsItsGlyphs(uc);
        for (char16_t uc = 0x3400; clean && uc <= 0x9FFF; ++uc)
            clean = ownsItsGlyphs(uc);
        for (char16_t uc = 0xFF01; clean && uc <= 0xFFEF; ++uc)
            clean = ownsItsGlyphs(uc);
    }
    known.insert(family, clean);
    return clean;
}

QString& preferredFamily() {
    static QString family = QStringLiteral("WenQuanYi Micro Hei");
    return family;
}

// Matches installed names without regard to case and returns the first candidate that maps text
// back cleanly; failing that, the first installed candidate, and failing that, the system's
// general font.
QString resolveFamily(const QString& preferred) {
    const QStringList installed = QFontDatabase::families();
    auto installedName = [&](const QString& family) {
        for (const auto& f : installed)
            if (f.compare(family, Qt::CaseInsensitive) == 0) return f;
        return QString();
    };
    QStringList candidates = fallbackFamilies();
    if (!preferred.trimmed().isEmpty()) candidates.prepend(preferred.trimmed());
    QString firstInstalled;
    for (const auto& candidate : candidates) {
        const QString name = installedName(candidate);
        if (name.isEmpty()) continue;
        if (firstInstalled.isEmpty()) firstInstalled = name;
        if (mapsTextBackCleanly(name)) return name;
    }
    return firstInstalled.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
                                    : firstInstalled;
}

} // namespace

ReportLine ReportLine::text(const QString& text, ReportAlign align, ReportStyle style) {
    ReportLine line;
    line.kind = Kind::Text;
    line.segments = {ReportSegment{text, 0, 0, align}};
    line.style = style;
    return line;
}

ReportLine ReportLine::cells(const QStringList& cells, ReportStyle style) {
    ReportLine line;
    line.kind = Kind::Cells;
    for (const auto& c : cells)
        line.segments.append(ReportSegment{c, 0, 0, ReportAlign::Left});
    line.style = style;
    return line;
}

ReportLine ReportLine::fields(const QStringList& texts, ReportStyle style) {
    ReportLine line;
    line.kind = Kind::Fields;
    line.style = style;
    for (const auto& t : texts)
        line.segments.append(ReportSegment{t, 0, 0, ReportAlign::Left});
    return line;
}

ReportLine ReportLine::at(const QList<ReportSegment>& segments, ReportStyle style) {
    ReportLine line;
    line.kind = Kind::Segments;
    line.segments = segments;
    line.style = style;
    return line;
}

ReportLine ReportLine::rule(double heightMm) {
    ReportLine line;
    line.kind = Kind::Rule;
    line.heightMm = heightMm;
    return line;
}

ReportLine ReportLine::space(double heightMm) {
    ReportLine line;
    line.kind = Kind::Space;
    line.heightMm = heightMm;
    return line;
}

ReportLine ReportLine::pageNumber(const QString& prefix, ReportAlign align, ReportStyle style) {
    ReportLine line;
    line.kind = Kind::PageNumber;
    line.segments = {ReportSegment{prefix, 0, 0, align}};
    line.style = style;
    return line;
}

QPageSize ReportDocument::paper(double widthMm, double heightMm) {
    // ExactMatch keeps a custom size instead of snapping it to the nearest standard paper.
    return QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

QSizeF ReportDocument::paperSizeMm() const {
    const QSizeF s = pageSize.size(QPageSize::Millimeter);
    // Landscape swaps width and height, so layout always works in the page as printed.
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

double reportLineHeightMm(const ReportStyle& style) {
    return style.pointSize * kMmPerPoint * kLineSpacing;
}

QStringList ReportLayout::pageTexts(int page) const {
    QStringList out;
    if (page < 0 || page >= pages.size()) return out;
    for (const auto& item : pages.at(page).items)
        if (item.kind == ReportItem::Kind::Text) out << item.text;
    return out;
}

const ReportItem* ReportLayout::find(int page, const QString& text) const {
    if (page < 0 || page >= pages.size()) return nullptr;
    for (const auto& item : pages.at(page).items)
        if (item.kind == ReportItem::Kind::Text && item.text == text) return &item;
    return nullptr;
}

int ReportLayout::ruleCount(int page) const {
    if (page < 0 || page >= pages.size()) return 0;
    return int(std::count_if(pages.at(page).items.begin(), pages.at(page).items.end(),
                             [](const ReportItem& i) { return i.kind == ReportItem::Kind::Rule; }));
}

// leftMarginMm, when set, replaces the margins' left and is clamped at zero; a printable width or
// height that would go negative is zero.
ReportLayout layoutReport(const ReportDocument& document) {
    ReportLayout out;
    out.paperMm = document.paperSizeMm();
    const QMarginsF m = document.marginsMm;
    const double left = document.leftMarginMm ? std::max(0.0, *document.leftMarginMm) : m.left();
    out.printableMm = QRectF(left, m.top(), std::max(0.0, out.paperMm.width() - left - m.right()),
                             std::max(0.0, out.paperMm.height() - m.top() - m.bottom()));

    Paginator(document, out).run();
    return out;
}

void setReportFontFamily(const QString& family) {
    preferredFamily() = family;
}

QString reportFontFamily() {
    static QString resolvedFor;
    static QString resolved;
    // Resolves again only when the preferred family changed or nothing has been resolved yet.
    if (resolved.isEmpty() || resolvedFor != preferredFamily()) {
        resolvedFor = preferredFamily();
        resolved = resolveFamily(resolvedFor);
    }
    return resolved;
}

// An empty fontFamily uses the cached resolved family. Each text item gets a fresh font sized from
// its points: 10 points at 300 dpi gives 11.81 dots per mm, so 10 × 0.353 × 11.81 ≈ 41.7, rounded
// to 42 px.
void paintReportPage(QPainter& painter, const ReportLayout& layout, int page, double dotsPerMm,
                     const QString& fontFamily) {
    if (page < 0 || page >= layout.pages.size()) return;
    const QString family = fontFamily.isEmpty() ? reportFontFamily() : fontFamily;
    auto px = [dotsPerMm](const QRectF& r) {
        return QRectF(r.left() * dotsPerMm, r.top() * dotsPerMm, r.width() * dotsPerMm,
                      r.height() * dotsPerMm);
    };
    painter.save();
    QPen pen(Qt::black);
    pen.setWidthF(kRulePenMm * dotsPerMm);
    painter.setPen(pen);
    for (const auto& item : layout.pages.at(page).items) {
        if (item.kind == ReportItem::Kind::Rule) {
            const QRectF r = px(item.rectMm);
            painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
            continue;
        }
        QFont font(family);
        font.setFamilies(QStringList{family} + fallbackFamilies());
        font.setPixelSize(std::max(1, qRound(item.style.pointSize * kMmPerPoint * dotsPerMm)));
        font.setBold(item.style.bold);
        QRectF r = item.rectMm;
        // The padding is taken only from cells wider than four paddings, so narrow cells keep all
        // their width.
        if (r.width() > 4 * kCellPaddingMm) r.adjust(kCellPaddingMm, 0, -kCellPaddingMm, 0);
        const QRectF target = px(r);
        const QString text = fitted(item.text, font, painter.device(), target.width());
        painter.setFont(font);
        painter.drawText(target, int(qtAlign(item.align) | Qt::AlignVCenter), text);
    }
    painter.restore();
}

QImage renderReportPage(const ReportDocument& document, int page, double dpi) {
    // Lays out the whole document on every call, even for one page.
    const ReportLayout layout = layoutReport(document);
    const double dotsPerMm = dpi / 25.4;
    QImage image(std::max(1, qRound(layout.paperMm.width() * dotsPerMm)),
                 std::max(1, qRound(layout.paperMm.height() * dotsPerMm)), QImage::Format_RGB32);
    // Stores the resolution in the image, so it keeps its size in millimetres when saved.
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintReportPage(painter, layout, page, dotsPerMm, document.fontFamily);
    return image;
}

bool exportReportPdf(const ReportDocument& document, const QString& path, QString* error) {
    auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    {
        // Opening the file first gives the system's own reason, such as a missing folder or no
        // permission; the probe closes at the end of this block, before the writer opens the same
        // path.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            return fail(
                QStringLiteral("%1: %2").arg(QFileInfo(path).absoluteFilePath(), probe.errorString()));
    }
    const ReportLayout layout = layoutReport(document);
    QPdfWriter writer(path);
    writer.setTitle(document.name);
    writer.setCreator(QStringLiteral("report"));
    writer.setResolution(300);
    // Zero margins because the layout already includes the document's margins.
    writer.setPageLayout(QPageLayout(document.pageSize, document.orientation, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        return fail(QStringLiteral("%1: cannot start the PDF").arg(QFileInfo(path).absoluteFilePath()));
    // Dots per millimetre from the writer's resolution, so painting matches the PDF's coordinate
    // space.
    const double dotsPerMm = writer.resolution() / 25.4;
    for (int p = 0; p < layout.pageCount(); ++p) {
        if (p > 0) writer.newPage();
        paintReportPage(painter, layout, p, dotsPerMm, document.fontFamily);
    }
    if (!painter.end())
        return fail(QStringLiteral("%1: cannot finish the PDF").arg(QFileInfo(path).absoluteFilePath()));
    return true;
}

int RecordingReportRenderer::count(Mode mode) const {
    // Counts the recorded reports shown in the given mode.
    return int(std::count_if(shown.begin(), shown.end(), [mode](const Shown& s) { return s.mode == mode; }));
}

QStringList RecordingReportRenderer::texts(int i) const {
    QStringList out;
    // Lays the recorded document out again and joins the texts of all its pages in page order.
    const ReportLayout l = layout(i);
    for (int p = 0; p < l.pageCount(); ++p)
        out << l.pageTexts(p);
    return out;
}
