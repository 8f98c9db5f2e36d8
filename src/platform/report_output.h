#pragma once

#include "platform/report.h"

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

// Reports on screen and on paper. Without an installed printer, print() shows the preview
// instead, so the operator still sees the report and can save it as PDF from there.
class DialogReportRenderer : public ReportRenderer {
  public:
    explicit DialogReportRenderer(QWidget* parent = nullptr) : parent_(parent) {}

    void preview(const ReportDocument& document) override;
    void print(const ReportDocument& document) override;

    // Sets the printer's paper, orientation, copies and job name from the document.
    static void setUpPrinter(QPrinter& printer, const ReportDocument& document);
    // Paints every page on a set-up printer; false when the printer cannot be opened.
    static bool printOn(QPrinter& printer, const ReportDocument& document);

  protected:
    virtual bool hasDefaultPrinter() const;
    // Runs the modal preview dialog.
    virtual void showPreview(QPrintPreviewDialog& dialog);
    // Sends to a ready default printer; false when it cannot be opened.
    virtual bool printDirect(const ReportDocument& document);

  private:
    QWidget* parent_;
};
