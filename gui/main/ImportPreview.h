#pragma once

#include "pool/Records.h"

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace qc {
struct CsvImport;
} // namespace qc

namespace qc::ui {

// frmImportPreview: what an import of people from CSV will add, before anything is
// written: how many people, the first of them as they will be stored, the columns that
// are ignored, the texts that will be cut and the levels off their scales that will be
// kept. Import accepts, Cancel rejects.
class ImportPreview : public QDialog {
    Q_OBJECT

public:
    ImportPreview(const CsvImport& people, const AttributeTable& attributes,
                  const QString& poolName, QWidget* parent = nullptr);

private:
    QLabel* lblCount = nullptr;
    QTableWidget* tblPeople = nullptr;
    QLabel* lblIgnored = nullptr;
    QListWidget* lstCuts = nullptr;
    QListWidget* lstOffScale = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace qc::ui
