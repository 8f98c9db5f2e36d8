#include "platform/report_output.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

void DialogReportRenderer::setUpPrinter(QPrinter& printer, const ReportDocument& document) {
    // Full-page mode puts the origin at the paper's corner whatever margins the driver insists on;
    // the report's own margins keep the text clear of the unprintable edge.
    printer.setFullPage(true);
    printer.setPageSize(document.pageSize);
    printer.setPageOrientation(document.orientation);
    printer.setCopyCount(std::max(1, document.copies));
    printer.setDocName(document.name);
}

bool DialogReportRenderer::printOn(QPrinter& printer, const ReportDocument& document) {
    const ReportLayout layout = layoutReport(document);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // With full-page printing the device origin is the paper's corner; the layout's margins do the rest.
    const double dotsPerMm = printer.resolution() / 25.4;
    for (int p = 0; p < layout.pageCount(); ++p) {
        if (p > 0) printer.newPage();
        paintReportPage(painter, layout, p, dotsPerMm, document.fontFamily);
    }
    return painter.end();
}

void DialogReportRenderer::preview(const ReportDocument& document) {
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, document);
    QPrintPreviewDialog dialog(&printer, parent_);
    dialog.setWindowTitle(document.name);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&document](QPrinter* target) {
        // The user may have changed paper or orientation in the dialog; keep the report's copies
        // and paint what the dialog's printer now holds.
        ReportDocument shown = document;
        shown.pageSize = target->pageLayout().pageSize();
        shown.orientation = target->pageLayout().orientation();
        target->setFullPage(true);
        printOn(*target, shown);
    });
    showPreview(dialog);
}

void DialogReportRenderer::print(const ReportDocument& document) {
    if (!hasDefaultPrinter() || !printDirect(document)) preview(document);
}

bool DialogReportRenderer::hasDefaultPrinter() const {
    return !QPrinterInfo::defaultPrinter().isNull();
}

void DialogReportRenderer::showPreview(QPrintPreviewDialog& dialog) {
    dialog.exec();
}

bool DialogReportRenderer::printDirect(const ReportDocument& document) {
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    if (!printer.isValid()) return false;
    setUpPrinter(printer, document);
    return printOn(printer, document);
}
