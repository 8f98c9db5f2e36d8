#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "cards/import/member_import_ops.h"
#include "core/child_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;

// The rows of an import with their verdicts: line, result, reason, then the mapped fields.
class ImportRowsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit ImportRowsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setReport(const ImportReport& report, const ImportMapping& mapping, bool refusedOnly);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    QList<int> rows_; // indexes into the report's rows shown
    ImportReport report_;
    QList<QPair<QString, int>> fields_; // mapped field column and the file column it reads
    QStringList captions_;
};

// TFormdrfy "导入会员": a member list from a spreadsheet (.xlsx or .csv) becomes member cards.
// The operator chooses the file (the CSV encoding is detected and can be overridden), checks the
// column mapping and the default level, sees every row with its verdict, confirms, and keeps the
// report of imported and refused rows, which can be exported as a workbook.
class TFormdrfy : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormdrfy(Services& services, QWidget* parent = nullptr);

    // Asks for the file to import; tests replace it so that no file dialog opens.
    std::function<QString()> chooseFile;

    QLineEdit* pathEdit() const { return path_; }
    QComboBox* encodingBox() const { return encoding_; }
    QLabel* encodingLabel() const { return detected_; }
    QComboBox* defaultLevelBox() const { return defaultLevel_; }
    QTableWidget* mappingTable() const { return mappingTable_; }
    // The drop-down choosing the file column of a card field (`fy_khkhb` column name).
    QComboBox* mappingBox(const QString& column) const;
    QTableView* grid() const { return grid_; }
    ImportRowsModel* model() const { return model_; }
    QCheckBox* refusedOnlyBox() const { return refusedOnly_; }
    QLabel* summaryLabel() const { return summary_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* button(const QString& caption) const;
    const ImportReport& report() const { return report_; }
    const ImportTable& table() const { return table_; }
    ImportMapping mapping() const;

    // "选择文件": asks for the file, then reads it.
    void choose();
    // Reads the file named in the path field with the chosen encoding and guesses the mapping.
    void loadFile();
    // Checks every row against the mapping, the default level and the database, writing nothing.
    void preview();
    // "导入": asks, then imports the accepted rows in one go.
    void importRows();
    // "导出报告": the rows shown, with their results and reasons, to a workbook.
    void exportReport();

  private:
    void fillMapping(const ImportMapping& guessed);
    void showReport();
    ImportOptions options() const;
    void setBusy(bool busy);

    QLineEdit* path_;
    QComboBox* encoding_;
    QLabel* detected_;
    QComboBox* defaultLevel_;
    QTableWidget* mappingTable_;
    QTableView* grid_;
    ImportRowsModel* model_;
    QCheckBox* refusedOnly_;
    QLabel* summary_;
    QProgressBar* progress_;
    QHash<QString, QPushButton*> buttons_;
    QHash<QString, QComboBox*> mappingBoxes_;
    ImportTable table_;
    ImportReport report_;
    bool loaded_ = false;
    bool imported_ = false;
    bool filling_ = false;
};
