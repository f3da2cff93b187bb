/*
 * Shows what a CSV import would add, built entirely in the constructor from an import that has
 * already been parsed; nothing is written here. The record count gives the opening sentence. The
 * first rows fill a table whose attribute columns come from the attribute table. The ignored
 * columns, the texts to be cut and the off-scale levels become a label and two lists, and each
 * list appears only when it has entries. The caller decides what to do from exec's result: Import
 * accepts and Cancel rejects.
 */
#include "gui/main/ImportPreview.h"

#include "shell/CsvPeople.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace qc::ui {
namespace {

// Every text the dialog takes from the import or the attribute table is a UTF-8 std::string, and
// each one passes through here to become a QString.
QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The header loop and the row loop both use this one test in the same attribute order, so each
// cell lands under its own header.
bool Defined(const AttributeRecord& attribute) {
    return attribute.Name.Text() != UndefinedAttributeName;
}

// A level that has no word on its scale is shown as its number, so the cell is never left blank.
QString LevelText(Scale scale, int value) {
    const auto text = TextOfLevel(scale, value);
    return text ? Text(*text) : QString::number(value);
}

} // namespace

ImportPreview::ImportPreview(const CsvImport& people, const AttributeTable& attributes,
                             const QString& poolName, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmImportPreview"));
    setWindowTitle(QStringLiteral("Import People (CSV)"));
    auto* layout = new QVBoxLayout(this);

    const auto count = static_cast<int>(people.Records.size());
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    // The count covers every record, not just the rows shown. With 1 record this reads "1 person
    // will be added to <pool>."; with more than CsvPreviewRows it goes on to say only the first
    // CsvPreviewRows follow. The second arg call fills %2 and %3 together, so markers inside the
    // pool name are not replaced again.
    lblCount->setText(
        QStringLiteral("%1 %2 will be added to %3.")
            .arg(count)
            .arg(count == 1 ? QStringLiteral("person") : QStringLiteral("people"), poolName) +
        (count > CsvPreviewRows
             ? QStringLiteral(" The first %1 as they will be stored:").arg(CsvPreviewRows)
             : QString()));
    layout->addWidget(lblCount);

    // The people as the profile editor will show them: the texts as stored, the levels
    // of the defined attributes as its words.
    QStringList headers = {Text(CsvLastName), Text(CsvFirstName), Text(CsvPosition),
                           Text(CsvNotes)};
    // Each defined attribute gets two headers: its own level, then its compatibility level, named
    // with CsvCompatibilitySuffix.
    for (const AttributeRecord& attribute : attributes)
        if (Defined(attribute))
            headers << Text(attribute.Name.Text())
                    << Text(attribute.Name.Text() + CsvCompatibilitySuffix);
    // The table has at most CsvPreviewRows rows. An import with no records still gets a table with
    // all its headers and no rows.
    const int shown = std::min(count, CsvPreviewRows);
    tblPeople = new QTableWidget(shown, static_cast<int>(headers.size()), this);
    tblPeople->setObjectName(QStringLiteral("tblPeople"));
    tblPeople->setHorizontalHeaderLabels(headers);
    tblPeople->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < shown; ++row) {
        // The index stays below Records.size() because shown is the smaller of count and
        // CsvPreviewRows.
        const ProfileRecord& r = people.Records[static_cast<std::size_t>(row)];
        QStringList cells = {Text(r.LastName.Text()), Text(r.FirstName.Text()),
                             Text(r.Position.Text()), Text(r.Notes.Text())};
        // The same index a selects the attribute, the record's own level and its compatibility
        // level. Own levels are read on the importance scale and compatibility levels on the
        // compatibility scale, in the same order as the headers.
        for (int a = 0; a < AttributeCount; ++a)
            if (Defined(attributes[a]))
                cells << LevelText(Scale::Importance, r.OwnLevels[a])
                      << LevelText(Scale::Compatibility, r.CompatLevels[a]);
        // The cells and the headers are built with the same Defined test, so cells.size() matches
        // the column count passed to the table.
        for (int column = 0; column < cells.size(); ++column)
            tblPeople->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // Columns are sized once, after every row is filled, so each fits its widest shown cell or its
    // header.
    tblPeople->resizeColumnsToContents();
    layout->addWidget(tblPeople);

    QStringList ignored;
    for (const std::string& name : people.IgnoredColumns)
        ignored << Text(name);
    lblIgnored = new QLabel(this);
    lblIgnored->setObjectName(QStringLiteral("lblIgnored"));
    lblIgnored->setWordWrap(true);
    // When no column is ignored the label says so, rather than being left empty.
    lblIgnored->setText(ignored.isEmpty() ? QStringLiteral("Every column is used.")
                                          : QStringLiteral("Columns ignored: ") +
                                                ignored.join(QStringLiteral(", ")));
    layout->addWidget(lblIgnored);

    lstCuts = new QListWidget(this);
    lstCuts->setObjectName(QStringLiteral("lstCuts"));
    for (const CsvCut& cut : people.Cuts)
        lstCuts->addItem(QStringLiteral("Row %1, %2: \"%3\" will be cut to fit.")
                             .arg(cut.Row)
                             .arg(Text(cut.Column), Text(cut.Text)));
    // The list and its caption are hidden together, so an import with no cuts shows neither one.
    lstCuts->setVisible(!people.Cuts.empty());
    auto* cutsLabel = new QLabel(QStringLiteral("Texts longer than their field:"), this);
    cutsLabel->setVisible(!people.Cuts.empty());
    layout->addWidget(cutsLabel);
    layout->addWidget(lstCuts);

    // Levels off their scales are kept as the file gives them, as pools of older versions
    // hold them; the user sees which before anything is written.
    lstOffScale = new QListWidget(this);
    lstOffScale->setObjectName(QStringLiteral("lstOffScale"));
    // Value is shown as the file gave it. Only Compatibility picks the range text: "-3 to 3" for
    // compatibility levels, "0 to 3" for the others.
    for (const CsvOffScale& level : people.OffScale)
        lstOffScale->addItem(
            QStringLiteral("Row %1, %2: %3 is off the scale (%4) and will be kept as it is.")
                .arg(level.Row)
                .arg(Text(level.Column))
                .arg(level.Value)
                .arg(level.Compatibility ? QStringLiteral("-3 to 3") : QStringLiteral("0 to 3")));
    lstOffScale->setVisible(!people.OffScale.empty());
    auto* offScaleLabel = new QLabel(QStringLiteral("Levels off their scales:"), this);
    offScaleLabel->setVisible(!people.OffScale.empty());
    layout->addWidget(offScaleLabel);
    layout->addWidget(lstOffScale);

    auto* buttons = new QDialogButtonBox(this);
    cmdImport = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdCancel = buttons->addButton(QDialogButtonBox::Cancel);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Import is the default button, so Enter in the dialog accepts the import.
    cmdImport->setDefault(true);
    resize(720, 480);
}

} // namespace qc::ui
