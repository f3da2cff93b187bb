/*
 * Builds the modal Rules dialog and sends every button through one pattern. Each slot wraps a
 * session command in run, which executes it, redraws the window, and reports the returned status
 * through Tell. render is the only place that fills the list, the unreadable notice and the
 * checked label. It also decides which buttons are enabled. selectRow places the selection after
 * each redraw, so it must follow render to see the current row count. Import and New Teammates
 * move the command's result into a local so that the summary appears only when run reports
 * success.
 */
#include "gui/rules/RulesWindow.h"

#include "gui/toolkit/Dialogs.h"
#include "gui/toolkit/Tell.h"
#include "gui/toolkit/Widgets.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "pool/PoolState.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "session/RulesCommands.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

namespace qc::ui {
namespace {

// The files Import and New Teammates read: a spreadsheet's CSV, whatever its name.
QStringList CsvFilters() {
    return {QStringLiteral("CSV Files (*.csv)"), QStringLiteral("All Files (*)")};
}

// A path from a dialog as the file system spells it.
std::string PathOf(const QString& path) {
    // encodeName gives the local 8-bit file-system encoding, so the std::string handed to session
    // commands names the same file the dialog chose; FileName below decodes the other way for
    // display.
    return QFile::encodeName(path).toStdString();
}

QString FileName(const std::string& path) {
    return QFile::decodeName(FileNameOf(path, true).c_str());
}

// Reparenting to the dialog gives it ownership, and lets the constructor's findChildren reach
// every button to turn off autoDefault.
QPushButton* Button(const char* name, const QString& text, const QString& tip, QWidget* parent) {
    QPushButton* button = MakeButton(QString::fromLatin1(name), text);
    button->setParent(parent);
    button->setToolTip(tip);
    return button;
}

} // namespace

RulesWindow::RulesWindow(Primary& primary, QWidget* owner)
    : QDialog(owner, ToolWindowFlags), primary_(primary) {
    setObjectName(QStringLiteral("frmRules"));
    setWindowTitle(QStringLiteral("Rules"));
    setModal(true);

    lblRulesFile = new QLabel(this);
    lblRulesFile->setObjectName(QStringLiteral("lblRulesFile"));
    lblRulesFile->setWordWrap(true);
    // Names both the pool file and the rules file that RulesPath derives from it, showing file
    // names only.
    lblRulesFile->setText(
        QStringLiteral("The rules between the people of %1, kept beside it in %2. A "
                       "recommendation never breaks one.")
            .arg(FileName(primary_.Pool.PoolPath), FileName(RulesPath(primary_.Pool.PoolPath))));
    lstRules = new QListWidget(this);
    lstRules->setObjectName(QStringLiteral("lstRules"));
    // Shift and Ctrl selection lets removeSelected take out several rules with one command.
    lstRules->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Equal row heights spare the list from measuring each row, which matters with hundreds of
    // rules.
    lstRules->setUniformItemSizes(true);
    lstRules->setWordWrap(false);
    lstRules->setTextElideMode(Qt::ElideRight);
    lblUnreadable = new QLabel(this);
    lblUnreadable->setObjectName(QStringLiteral("lblUnreadable"));
    lblUnreadable->setWordWrap(true);
    // Plain text keeps the message exactly as written, never interpreted as rich text.
    lblUnreadable->setTextFormat(Qt::PlainText);
    lblUnreadable->setStyleSheet(QStringLiteral("color: #b00020"));
    lblChecked = new QLabel(this);
    lblChecked->setObjectName(QStringLiteral("lblChecked"));
    lblChecked->setWordWrap(true);
    lblChecked->setTextFormat(Qt::PlainText);

    cmdKeepTogether = Button("cmdKeepTogether", QStringLiteral("Keep &Together"),
                             QStringLiteral("A rule that puts the people checked in the "
                                            "Available list all in one team"),
                             this);
    cmdKeepApart = Button("cmdKeepApart", QStringLiteral("Keep &Apart"),
                          QStringLiteral("A rule that puts the people checked in the Available "
                                         "list each in a team of their own"),
                          this);
    cmdRemoveRule = Button("cmdRemoveRule", QStringLiteral("&Remove"),
                           QStringLiteral("Takes out the rules selected (Delete)"), this);
    cmdImportRules = Button("cmdImportRules", QStringLiteral("&Import..."),
                            QStringLiteral("Adds the rules of a rules file (CSV)"), this);
    cmdExportRules =
        Button("cmdExportRules", QStringLiteral("E&xport..."),
               QStringLiteral("Writes the rules to a file (CSV) that Import reads"), this);
    cmdNewTeammates =
        Button("cmdNewTeammates", QStringLiteral("&New Teammates from Earlier Teams..."),
               QStringLiteral("Keeps apart everyone who shared a team in an earlier set of "
                              "teams, read from a teams CSV as Export Teams as CSV writes it"),
               this);
    cmdClose = Button("cmdClose", QStringLiteral("&Close"), QString(), this);
    // Enter does what the focused button says, and no more: no button adds a rule unasked.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);

    // Delete takes out the rules selected, where the list has the keys.
    auto* remove = new QAction(lstRules);
    remove->setObjectName(QStringLiteral("mnuRemoveRule"));
    remove->setShortcut(QKeySequence::Delete);
    // WidgetShortcut makes Delete act only while the list has focus, so Delete pressed in another
    // widget never removes rules.
    remove->setShortcutContext(Qt::WidgetShortcut);
    lstRules->addAction(remove);
    connect(remove, &QAction::triggered, this, &RulesWindow::removeSelected);

    auto* adding = new QHBoxLayout;
    adding->addWidget(cmdKeepTogether);
    adding->addWidget(cmdKeepApart);
    adding->addStretch(1);
    adding->addWidget(cmdRemoveRule);
    auto* files = new QHBoxLayout;
    files->addWidget(cmdImportRules);
    files->addWidget(cmdExportRules);
    files->addWidget(cmdNewTeammates);
    files->addStretch(1);
    files->addWidget(cmdClose);
    auto* page = new QVBoxLayout(this);
    page->addWidget(lblRulesFile);
    page->addWidget(lstRules, 1);
    page->addWidget(lblUnreadable);
    page->addWidget(lblChecked);
    page->addLayout(adding);
    page->addLayout(files);

    connect(cmdKeepTogether, &QPushButton::clicked, this, &RulesWindow::keepTogether);
    connect(cmdKeepApart, &QPushButton::clicked, this, &RulesWindow::keepApart);
    connect(cmdRemoveRule, &QPushButton::clicked, this, &RulesWindow::removeSelected);
    connect(cmdImportRules, &QPushButton::clicked, this, &RulesWindow::importRules);
    connect(cmdExportRules, &QPushButton::clicked, this, &RulesWindow::exportRules);
    connect(cmdNewTeammates, &QPushButton::clicked, this, &RulesWindow::newTeammates);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lstRules, &QListWidget::itemSelectionChanged, this,
            [this] { cmdRemoveRule->setEnabled(!lstRules->selectedItems().isEmpty()); });

    // Rules that could not be read when the pool was opened may have been mended since.
    if (primary_.Rules.Unreadable)
        (void)ReadRules(primary_);
    render();
    // On an empty list selectRow returns at once, so nothing is selected.
    selectRow(0);
    lstRules->setFocus();
    GrowFrom(this, QSize(600, 400));
}

void RulesWindow::render() {
    const RulesPage page = RulesPageOf(primary_);
    // Read before the clear, since clearing resets it; -1 means no current row, and then no
    // selection is restored.
    const int current = lstRules->currentRow();
    {
        // Without blocking, clearing and refilling would emit itemSelectionChanged at each step;
        // the Remove button's state is set once, at the end of render.
        const QSignalBlocker quiet(lstRules);
        lstRules->clear();
        QStringList lines;
        lines.reserve(static_cast<qsizetype>(page.Rules.size()));
        for (const std::string& rule : page.Rules)
            lines << QString::fromStdString(rule);
        lstRules->addItems(lines);
        // A rule cut short by a narrow window shows whole where the mouse points at it.
        for (int row = 0; row < lstRules->count(); ++row)
            lstRules->item(row)->setToolTip(lines[row]);
    }
    lblUnreadable->setText(QString::fromStdString(page.Unreadable));
    lblUnreadable->setVisible(!page.Unreadable.empty());
    lblChecked->setText(QString::fromStdString(page.Checked));
    // While the rules file is unreadable, every button but Close is disabled; Remove is covered by
    // the readable test on its own line below.
    const bool readable = page.Unreadable.empty();
    for (QPushButton* button :
         {cmdKeepTogether, cmdKeepApart, cmdImportRules, cmdNewTeammates, cmdExportRules})
        button->setEnabled(readable);
    if (current >= 0)
        selectRow(current);
    cmdRemoveRule->setEnabled(readable && !lstRules->selectedItems().isEmpty());
}

void RulesWindow::selectRow(int row) {
    if (lstRules->count() == 0)
        return;
    // Clamping keeps the selection on the last rule when the old row is gone; with rules at rows 0
    // to 3 and rows 2 and 3 removed, selectRow(2) on a count of 2 selects row 1.
    row = std::clamp(row, 0, lstRules->count() - 1);
    lstRules->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    lstRules->scrollToItem(lstRules->item(row));
}

bool RulesWindow::run(const std::function<Status()>& command) {
    // render runs before Tell, so a failed command's message box appears over a list that already
    // shows the rules as they now stand.
    const Status status = GuardedBusy(command);
    render();
    return Tell(this, status);
}

void RulesWindow::keepTogether() {
    // The last row is selected on success because an added rule appears at the end of the list.
    if (run([this] { return AddRuleOfChecked(primary_, RuleKind::Together); }))
        selectRow(lstRules->count() - 1);
}

void RulesWindow::keepApart() {
    if (run([this] { return AddRuleOfChecked(primary_, RuleKind::Apart); }))
        selectRow(lstRules->count() - 1);
}

void RulesWindow::removeSelected() {
    std::vector<int> rows;
    for (const QListWidgetItem* item : lstRules->selectedItems())
        rows.push_back(lstRules->row(item));
    if (rows.empty())
        return;
    // selectedItems returns items in selection order, not list order. Sorting makes rows.front()
    // the lowest row; selecting rows 2 then 0 gives {0, 2}, and row 0 afterwards holds the first
    // rule that survived.
    std::sort(rows.begin(), rows.end());
    // The rule after those taken out is the one to go on from, as in a list of files.
    if (run([&] { return RemoveRules(primary_, rows); }))
        selectRow(rows.front());
}

void RulesWindow::importRules() {
    // Kept beside the pool most often, as its exports are.
    const QString chosen =
        Dialogs::instance().openFile(this, BesidePool({QStringLiteral("Import Rules"), CsvFilters(),
                                                       QStringLiteral("csv"), QString(), true},
                                                      primary_.Pool.PoolPath));
    // An empty string means the dialog was cancelled, and nothing runs.
    if (chosen.isEmpty())
        return;
    RulesAdded added;
    // added is filled only when ImportRules succeeds. On failure its status goes to run, which
    // tells it and returns false, so the summary is never shown.
    if (run([&]() -> Status {
            auto imported = ImportRules(primary_, PathOf(chosen));
            if (!imported)
                return imported.status();
            added = std::move(*imported);
            return {};
        }))
        Dialogs::instance().inform(this, QString::fromStdString(RulesAddedMessage(added)));
}

void RulesWindow::exportRules() {
    // Beside the pool, named after it, but never as its own rules file.
    const QString target =
        ChooseFileToSave(this,
                         BesidePool({QStringLiteral("Export Rules"),
                                     {QStringLiteral("CSV File (*.csv)")},
                                     QStringLiteral("csv"),
                                     QString(),
                                     false},
                                    primary_.Pool.PoolPath, QStringLiteral(" Rules.csv")),
                         [this](const QString& path) {
                             // Each path picked in the chooser is checked by CheckOutputTarget
                             // before it is accepted. A refusal is worded with the Doing prefix so
                             // the user can choose again.
                             return Doing("Could not export the rules to",
                                          CheckOutputTarget(primary_.Pool, PathOf(path)));
                         });
    if (!target.isEmpty())
        run([&] { return ExportRules(primary_, PathOf(target)); });
}

// Follows the same flow as importRules, with AddNewTeammates reading an earlier teams CSV;
// RulesAddedMessage words both the rules added and any rows left out.
void RulesWindow::newTeammates() {
    const QString chosen = Dialogs::instance().openFile(
        this, BesidePool({QStringLiteral("New Teammates from Earlier Teams"), CsvFilters(),
                          QStringLiteral("csv"), QString(), true},
                         primary_.Pool.PoolPath));
    if (chosen.isEmpty())
        return;
    RulesAdded added;
    if (run([&]() -> Status {
            auto found = AddNewTeammates(primary_, PathOf(chosen));
            if (!found)
                return found.status();
            added = std::move(*found);
            return {};
        }))
        Dialogs::instance().inform(this, QString::fromStdString(RulesAddedMessage(added)));
}

} // namespace qc::ui
