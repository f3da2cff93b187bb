/*
 * Main window of the program, with widgets that mirror the session state held in primary_. Each
 * command calls a session function on primary_ through Guarded or GuardedBusy. It then calls
 * render to copy MainControls back into the widgets, and Tell to report the Status; render comes
 * first, so a message opens over widgets that already show the outcome. The pool-change
 * subscription also calls render, so widgets follow changes made elsewhere. Opening, grafting and
 * importing share openPool, mayExtendPool and showFirstProfileAfter. Exports and prints share
 * exportAs, chooseExportTarget and print.
 */
#include "gui/main/MainWindow.h"

#include "editors/ProfileEditor.h"
#include "engine/Recommend.h"
#include "gui/board/ImproveProgressWindow.h"
#include "gui/board/TeamBoardWindow.h"
#include "gui/editors/AttributeEditorWindow.h"
#include "gui/editors/ProfileEditorWindow.h"
#include "gui/main/AboutSplash.h"
#include "gui/main/HelpWindow.h"
#include "gui/main/ImportPreview.h"
#include "gui/main/RecentPoolSettings.h"
#include "gui/rules/RulesWindow.h"
#include "gui/setup/AvailableListModel.h"
#include "gui/setup/ObjectiveDialog.h"
#include "gui/simulator/SimulatorWindow.h"
#include "gui/toolkit/BusyCursor.h"
#include "gui/toolkit/Dialogs.h"
#include "gui/toolkit/Printer.h"
#include "gui/toolkit/Tell.h"
#include "gui/toolkit/Widgets.h"
#include "output/TeamListing.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "pool/PoolLock.h"
#include "pool/PoolState.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "session/TeamGains.h"
#include "setup/Selection.h"
#include "shell/CsvPeople.h"
#include "shell/PoolCommands.h"
#include "shell/RecentPools.h"
#include "shell/StartUp.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qc::ui {
namespace {

// The toolkit's button, which Enter clicks when it has the focus, as in a dialog.
QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent) {
    // With setAutoDefault, a focused button takes Enter itself; keyPressEvent leaves Enter to such
    // a button.
    QPushButton* button = MakeButton(name, text);
    button->setParent(parent);
    button->setAutoDefault(true);
    return button;
}

// The second filter is for the sibling program's files, which opening converts. Both Open/New and
// Graft offer the two filters.
QStringList PoolFilters() {
    return {QStringLiteral("Quorumcraft Pool Files (*.qcp)"),
            QStringLiteral("Concordworks Pool Files (*.cwp)")};
}

// The folder is left empty. exportAs passes the request through BesidePool, which supplies the
// folder and the file name from the pool's path.
FileDialogRequest TextExport(const QString& title) {
    return {title, {QStringLiteral("Text File (*.txt)")}, QStringLiteral("txt"), QString(), false};
}

FileDialogRequest CsvExport(const QString& title) {
    return {title, {QStringLiteral("CSV File (*.csv)")}, QStringLiteral("csv"), QString(), false};
}

// A path from a dialog as the file system spells it.
std::string PathOf(const QString& path) {
    // encodeName gives the local 8-bit file-name encoding, so the std::string passed to the shell
    // code names the same file; decodeName turns such paths back into QString.
    return QFile::encodeName(path).toStdString();
}

// The pool a drag carries: one local file of ours or of the sibling program, which Open
// converts. Anything else is not for this window.
QString DroppedPool(const QMimeData* data) {
    // Exactly one URL is required, so dragging two pool files in at once is refused rather than
    // opening one of them.
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile())
        return {};
    const QFileInfo file(url.toLocalFile());
    const QString suffix = file.suffix();
    // The suffix test ignores case, so "POOL.QCP" and "x.Cwp" both pass. isFile then rules out a
    // folder, or a path that no longer exists, that carries such a suffix.
    const bool pool = suffix.compare(QLatin1String("qcp"), Qt::CaseInsensitive) == 0 ||
                      suffix.compare(QLatin1String("cwp"), Qt::CaseInsensitive) == 0;
    return pool && file.isFile() ? file.filePath() : QString();
}

// The path is shown with the platform's separators, and the explanation goes on the next line.
QString VanishedPoolMessage(const QString& path) {
    return QDir::toNativeSeparators(path) +
           QStringLiteral("\r\nThis pool no longer exists. It has been removed from the list "
                          "of recent pools.");
}

} // namespace

MainWindow::MainWindow(Primary& primary, ProfileEditor& profileEditor, QWidget* parent)
    : QMainWindow(parent), primary_(primary), profileEditor_(profileEditor) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(QIcon(QStringLiteral(":/icon.png")));
    buildMenus();
    buildWidgets();
    // The subscription lives in poolFollower_, so render runs on every pool change while the
    // window exists. The bool is ignored because render rereads everything from primary_.
    poolFollower_ = primary_.Pool.Events.OnPoolChanged([this](bool) { render(); });
    setAcceptDrops(true);
    GrowFrom(this, QSize(969, 649));
    // The window is centred on the screen it is on. Without a screen it stays where Qt placed it.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    {
        // The busy cursor lasts only for the preparation. The failure is kept rather than told,
        // because the window is not shown yet; Launcher collects it with takePreparationFailure
        // after show.
        BusyCursor busy;
        preparationFailure_ = Guarded([this] { return PrepareMainWindow(primary_); });
    }
    // Runs after preparation, so the first paint shows what PrepareMainWindow set up.
    render();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus() {
    // Every menu command gets an object name. The key defaults to an empty sequence, which leaves
    // the command without a shortcut.
    auto action = [this](QMenu* menu, const char* name, const QString& text,
                         const QKeySequence& key = {}) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    mnuOpenNewPool = action(file, "mnuOpenNewPool", QStringLiteral("Ope&n/New Pool..."),
                            QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuRecentPools = file->addMenu(QStringLiteral("&Recent Pools"));
    mnuRecentPools->setObjectName(QStringLiteral("mnuRecentPools"));
    mnuRecentPools->setToolTipsVisible(true);
    // The entries stay and change their pool: one of them may be what is being chosen while
    // the list changes.
    for (std::size_t i = 1; i <= RecentPoolsKept; ++i) {
        QAction* entry = mnuRecentPools->addAction(QString());
        entry->setObjectName(QStringLiteral("mnuRecentPool%1").arg(i));
        // The lambda reads entry->data() when the entry is triggered, not when it is connected, so
        // it opens whatever path showRecentPools last stored in that entry.
        connect(entry, &QAction::triggered, this,
                [this, entry] { openRecentPool(entry->data().toString()); });
    }
    // Called here so the list is already filled the first time the File menu opens. openPool and
    // openRecentPool call it again after each change.
    showRecentPools();
    file->addSeparator();
    mnuGraft =
        action(file, "mnuGraft", QStringLiteral("&Graft..."), QKeySequence(Qt::CTRL | Qt::Key_R));
    // Every entry has its own access key: I is Improve Teams'.
    mnuImportPeople = action(file, "mnuImportPeople", QStringLiteral("I&mport People (CSV)..."));
    file->addSeparator();
    QMenu* exportMenu = file->addMenu(QStringLiteral("&Export"));
    exportMenu->setObjectName(QStringLiteral("mnuExport"));
    mnuExportPool = action(exportMenu, "mnuExportPool", QStringLiteral("&Pool..."),
                           QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuExportTeams = action(exportMenu, "mnuExportTeams", QStringLiteral("&Teams..."),
                            QKeySequence(Qt::CTRL | Qt::Key_T));
    exportMenu->addSeparator();
    mnuExportPoolCsv = action(exportMenu, "mnuExportPoolCsv", QStringLiteral("Pool as &CSV..."));
    mnuExportTeamsCsv = action(exportMenu, "mnuExportTeamsCsv", QStringLiteral("Teams as CS&V..."));
    QMenu* printMenu = file->addMenu(QStringLiteral("&Print"));
    printMenu->setObjectName(QStringLiteral("mnuPrint"));
    mnuPrintPool = action(printMenu, "mnuPrintPool", QStringLiteral("Poo&l"),
                          QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuPrintTeams = action(printMenu, "mnuPrintTeams", QStringLiteral("T&eams"),
                           QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(mnuOpenNewPool, &QAction::triggered, this, &MainWindow::openNewPool);
    connect(mnuGraft, &QAction::triggered, this, &MainWindow::graft);
    connect(mnuImportPeople, &QAction::triggered, this, &MainWindow::importPeople);
    connect(mnuExportPoolCsv, &QAction::triggered, this, &MainWindow::exportPoolCsv);
    connect(mnuExportTeamsCsv, &QAction::triggered, this, &MainWindow::exportTeamsCsv);
    connect(mnuExportPool, &QAction::triggered, this, &MainWindow::exportPool);
    connect(mnuExportTeams, &QAction::triggered, this, &MainWindow::exportTeams);
    connect(mnuPrintPool, &QAction::triggered, this, &MainWindow::printPool);
    connect(mnuPrintTeams, &QAction::triggered, this, &MainWindow::printTeams);
    file->addSeparator();
    mnuCalculate = action(file, "mnuCalculate", QStringLiteral("&Calculate"));
    connect(mnuCalculate, &QAction::triggered, this, &MainWindow::recommend);
    mnuImproveTeams = action(file, "mnuImproveTeams", QStringLiteral("&Improve Teams"),
                             QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(mnuImproveTeams, &QAction::triggered, this, &MainWindow::improveTeams);
    mnuTeamBoard = action(file, "mnuTeamBoard", QStringLiteral("Team &Board..."),
                          QKeySequence(Qt::CTRL | Qt::Key_B));
    connect(mnuTeamBoard, &QAction::triggered, this, &MainWindow::openTeamBoard);
    // Ctrl+U and Ctrl+K would be the filter's on Linux desktops (they delete in a line).
    mnuRules =
        action(file, "mnuRules", QStringLiteral("R&ules..."), QKeySequence(Qt::CTRL | Qt::Key_J));
    connect(mnuRules, &QAction::triggered, this, &MainWindow::openRules);
    file->addSeparator();
    mnuExit = action(file, "mnuExit", QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    // These three open their window straight from the menu bar.
    mnuProfiles = menuBar()->addAction(QStringLiteral("P&rofiles"));
    mnuProfiles->setObjectName(QStringLiteral("mnuProfiles"));
    connect(mnuProfiles, &QAction::triggered, this, &MainWindow::openProfileEditor);
    mnuAttributes = menuBar()->addAction(QStringLiteral("&Attributes"));
    mnuAttributes->setObjectName(QStringLiteral("mnuAttributes"));
    connect(mnuAttributes, &QAction::triggered, this, &MainWindow::openAttributeEditor);
    mnuSimulator = menuBar()->addAction(QStringLiteral("&Simulator"));
    mnuSimulator->setObjectName(QStringLiteral("mnuSimulator"));
    connect(mnuSimulator, &QAction::triggered, this, &MainWindow::openSimulator);

    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu->setObjectName(QStringLiteral("mnuHelp"));
    mnuTopics = action(helpMenu, "mnuTopics", QStringLiteral("&Topics"));
    mnuQuickstart = action(helpMenu, "mnuQuickstart", QStringLiteral("&Quickstart"));
    helpMenu->addSeparator();
    mnuAbout = action(helpMenu, "mnuAbout", QStringLiteral("A&bout"));
    connect(mnuTopics, &QAction::triggered, this, &MainWindow::showHelpTopics);
    connect(mnuQuickstart, &QAction::triggered, this, &MainWindow::showQuickstart);
    connect(mnuAbout, &QAction::triggered, this, &MainWindow::showAbout);
}

// Relabels the fixed entries from the stored list; entries are never added or removed here.
void MainWindow::showRecentPools() {
    const QStringList pools = StoredRecentPools();
    std::vector<std::string> paths;
    for (const QString& pool : pools)
        paths.push_back(PathOf(pool));
    // Labels are matched to pools by position: labels[i] belongs to pools[i], and entries past
    // pools.size() get no label.
    const std::vector<std::string> labels = RecentPoolLabels(paths);
    const QList<QAction*> entries = mnuRecentPools->actions();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction* entry = entries.at(i);
        const QString path = i < pools.size() ? pools.at(i) : QString();
        QString name = i < pools.size()
                           ? QFile::decodeName(labels[static_cast<std::size_t>(i)].c_str())
                           : QString();
        // A "&" in a name is doubled so the menu shows it rather than taking it as an access key.
        // The leading "&N" makes the entry's number its access key; the third entry, for example,
        // reads "&3 " followed by its label.
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        entry->setText(QStringLiteral("&%1 %2").arg(QString::number(i + 1), name));
        entry->setData(path);
        entry->setToolTip(QDir::toNativeSeparators(path));
        entry->setStatusTip(QDir::toNativeSeparators(path));
        // Entries past the stored list get an empty path and are hidden, and the whole submenu is
        // disabled when no pool is stored.
        entry->setVisible(!path.isEmpty());
    }
    mnuRecentPools->setEnabled(!pools.isEmpty());
}

// Only builds and connects the widgets. Their texts and enabled states come from render, which the
// constructor calls afterwards.
void MainWindow::buildWidgets() {
    auto* central = new QWidget(this);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(8, 2, 8, 4);
    page->setSpacing(3);

    fraObjective = new QGroupBox(QStringLiteral("Objective"), central);
    fraObjective->setObjectName(QStringLiteral("fraObjective"));
    lblObjective = new QLabel(fraObjective);
    lblObjective->setObjectName(QStringLiteral("lblObjective"));
    // Beside two buttons, a long objective takes a second line under a large font rather
    // than being cut.
    lblObjective->setWordWrap(true);
    cmdSet = makeButton(QStringLiteral("cmdSet"), QStringLiteral("Se&t..."), fraObjective);
    cmdRules = makeButton(QStringLiteral("cmdRules"), QStringLiteral("R&ules..."), fraObjective);
    cmdRules->setToolTip(
        QStringLiteral("The rules of who is to be kept together or apart (Ctrl+J)"));
    auto* objectiveRow = new QHBoxLayout(fraObjective);
    objectiveRow->setContentsMargins(8, 2, 8, 4);
    objectiveRow->addWidget(lblObjective, 1);
    objectiveRow->addWidget(cmdSet);
    objectiveRow->addWidget(cmdRules);
    page->addWidget(fraObjective);

    // A placeholder caption; render replaces it with IncludeCaption.
    fraInclude = new QGroupBox(QStringLiteral("Available (0 Selected)"), central);
    fraInclude->setObjectName(QStringLiteral("fraInclude"));
    fraInclude->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    txtFilter = new QLineEdit(fraInclude);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    txtFilter->setPlaceholderText(QStringLiteral("Filter by name or position (Ctrl+F)"));
    txtFilter->setClearButtonEnabled(true);
    connect(txtFilter, &QLineEdit::textChanged, this, &MainWindow::filterAvailable);
    auto* findAction = new QAction(this);
    findAction->setObjectName(QStringLiteral("mnuFilter"));
    findAction->setShortcut(QKeySequence::Find);
    // Ctrl+F moves to the filter and selects its text, so typing replaces the old filter instead
    // of adding to it.
    connect(findAction, &QAction::triggered, this, [this] {
        txtFilter->setFocus(Qt::ShortcutFocusReason);
        txtFilter->selectAll();
    });
    addAction(findAction);
    lstInclude = new QListView(fraInclude);
    lstInclude->setObjectName(QStringLiteral("lstInclude"));
    lstInclude->setUniformItemSizes(true);
    // The model reads primary_.Setup.Available directly. render calls sync and filterAvailable
    // calls refilter, which keep the model in step with it.
    model_ = new AvailableListModel(primary_.Setup.Available, this);
    lstInclude->setModel(model_);
    // A checking requested in the list reaches the session through itemCheckRequested, which runs
    // ItemCheck and then render.
    connect(model_, &AvailableListModel::checkRequested, this, &MainWindow::itemCheckRequested);
    lblPreexistingInstructions =
        new QLabel(QStringLiteral("Place selected employees in Team:"), fraInclude);
    lblPreexistingInstructions->setObjectName(QStringLiteral("lblPreexistingInstructions"));
    cboTeamForSelected = new QComboBox(fraInclude);
    cboTeamForSelected->setObjectName(QStringLiteral("cboTeamForSelected"));
    // As wide as three-digit team numbers need from the start: a box following its
    // contents would push the Place button along whenever the number of teams grows.
    cboTeamForSelected->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboTeamForSelected->setMinimumContentsLength(3);
    cboTeamForSelected->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A negative index only reaches ChooseTeam when the box has no current item. render blocks
    // this signal while it clears and refills the box, so its own changes never reach ChooseTeam.
    connect(cboTeamForSelected, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            ChooseTeam(primary_.Setup, index);
    });
    cmdPlace = makeButton(QStringLiteral("cmdPlace"), QStringLiteral("&Place"), fraInclude);
    cmdClearAll =
        makeButton(QStringLiteral("cmdClearAll"), QStringLiteral("&Clear All"), fraInclude);
    cmdSelectAll =
        makeButton(QStringLiteral("cmdSelectAll"), QStringLiteral("Se&lect All"), fraInclude);
    auto* includeColumn = new QVBoxLayout(fraInclude);
    includeColumn->setContentsMargins(8, 4, 8, 8);
    includeColumn->addWidget(txtFilter);
    includeColumn->addWidget(lstInclude, 1);
    // The placing controls and the selection buttons take a row each: one row cannot hold
    // them all at this width without cutting the instruction short.
    auto* placeRow = new QHBoxLayout;
    placeRow->addWidget(lblPreexistingInstructions);
    placeRow->addWidget(cboTeamForSelected);
    placeRow->addWidget(cmdPlace);
    placeRow->addStretch(1);
    includeColumn->addLayout(placeRow);
    auto* selectRow = new QHBoxLayout;
    selectRow->addStretch(1);
    selectRow->addWidget(cmdClearAll);
    selectRow->addWidget(cmdSelectAll);
    includeColumn->addLayout(selectRow);

    fraRecommendation = new QGroupBox(QStringLiteral("My Recommendation"), central);
    fraRecommendation->setObjectName(QStringLiteral("fraRecommendation"));
    fraRecommendation->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    txtResults = new QPlainTextEdit(fraRecommendation);
    txtResults->setObjectName(QStringLiteral("txtResults"));
    txtResults->setReadOnly(true);
    // Marking lines formats the text; nobody is to undo that.
    txtResults->setUndoRedoEnabled(false);
    txtResults->setToolTip(
        QStringLiteral("People on tinted lines in italics are placed by hand: Improve Teams "
                       "leaves them where they are"));
    txtResults->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The filter on the viewport supplies the below-chance tool tips (see eventFilter).
    txtResults->viewport()->installEventFilter(this);
    // Tabs in the results line up in columns of the box's own font rather than at a
    // pixel distance chosen for another font.
    txtResults->setTabStopDistance(
        QFontMetricsF(txtResults->font()).horizontalAdvance(QLatin1Char(' ')) * 4);
    cmdReset = makeButton(QStringLiteral("cmdReset"), QStringLiteral("R&eset"), fraRecommendation);
    cmdPrint = makeButton(QStringLiteral("cmdPrint"), QStringLiteral("Pr&int"), fraRecommendation);
    cmdExport =
        makeButton(QStringLiteral("cmdExport"), QStringLiteral("E&xport..."), fraRecommendation);
    auto* resultsColumn = new QVBoxLayout(fraRecommendation);
    resultsColumn->setContentsMargins(8, 4, 8, 8);
    resultsColumn->addWidget(txtResults, 1);
    auto* resultsRow = new QHBoxLayout;
    resultsRow->addWidget(cmdReset);
    resultsRow->addStretch(1);
    resultsRow->addWidget(cmdPrint);
    resultsRow->addWidget(cmdExport);
    resultsColumn->addLayout(resultsRow);

    auto* frames = new QHBoxLayout;
    frames->setSpacing(7);
    // The two frames share the window's width alike, and take what it grows by.
    frames->addWidget(fraInclude, 1);
    frames->addWidget(fraRecommendation, 1);
    page->addLayout(frames, 1);

    cmdSimulator =
        makeButton(QStringLiteral("cmdSimulator"), QStringLiteral("Si&mulator..."), central);
    cmdCalculate =
        makeButton(QStringLiteral("cmdCalculate"), QStringLiteral("Rec&ommend"), central);
    auto* commands = new QHBoxLayout;
    commands->addStretch(1);
    commands->addWidget(cmdSimulator);
    commands->addWidget(cmdCalculate);
    page->addLayout(commands);

    setCentralWidget(central);

    connect(cmdSet, &QPushButton::clicked, this, &MainWindow::setObjective);
    connect(cmdRules, &QPushButton::clicked, this, &MainWindow::openRules);
    connect(cmdCalculate, &QPushButton::clicked, this, &MainWindow::recommend);
    connect(cmdSimulator, &QPushButton::clicked, this, &MainWindow::openSimulator);
    connect(cmdSelectAll, &QPushButton::clicked, this, &MainWindow::selectAll);
    connect(cmdClearAll, &QPushButton::clicked, this, &MainWindow::clearAll);
    connect(cmdPlace, &QPushButton::clicked, this, &MainWindow::place);
    connect(cmdReset, &QPushButton::clicked, this, &MainWindow::reset);
    connect(cmdPrint, &QPushButton::clicked, this, &MainWindow::printTeams);
    connect(cmdExport, &QPushButton::clicked, this, &MainWindow::exportTeams);
}

// Marks lines in two ways. By-hand lines become extra selections, which sit outside the document
// and are replaced as a whole by setExtraSelections. Below-chance lines get formats merged into
// the document itself. render calls setPlainText before each call here, which drops the earlier
// merged formats, so old below-chance marks do not carry over.
void MainWindow::markResults(const std::vector<int>& byHand, const std::vector<int>& belowChance) {
    QTextCharFormat format;
    format.setFontItalic(true);
    // lighter(185) gives the highlight colour at 185% brightness, a pale tint that the text stays
    // readable on.
    format.setBackground(txtResults->palette().color(QPalette::Highlight).lighter(185));
    // FullWidthSelection stretches the tint across the whole width of the box, not just the text.
    format.setProperty(QTextFormat::FullWidthSelection, true);
    QList<QTextEdit::ExtraSelection> marks;
    for (const int line : byHand) {
        // Line numbers are block numbers, counted from 0. A number past the last line gives an
        // invalid block, which is skipped.
        const QTextBlock block = txtResults->document()->findBlockByNumber(line);
        if (!block.isValid())
            continue;
        QTextCursor cursor(block);
        // The selection runs from the start of the block to its end, so it covers the whole line.
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        marks.push_back({cursor, format});
    }
    txtResults->setExtraSelections(marks);

    // A gain below chance is marked in the text itself, bold in the red of what the team
    // board marks as lacking on a tinted line, so that it stays apart from the hand marks.
    QTextBlockFormat tinted;
    tinted.setBackground(QColor(0xFF, 0xE4, 0xE8));
    QTextCharFormat warning;
    warning.setFontWeight(QFont::Bold);
    warning.setForeground(QColor(0xB0, 0x00, 0x20));
    for (const int line : belowChance) {
        const QTextBlock block = txtResults->document()->findBlockByNumber(line);
        if (!block.isValid())
            continue;
        QTextCursor cursor(block);
        cursor.mergeBlockFormat(tinted);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(warning);
    }
    // Kept for eventFilter, which checks the line under the mouse against these numbers.
    belowChance_ = belowChance;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only tool-tip events on the results viewport are handled here; every other event goes on to
    // the base class.
    if (watched == txtResults->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // cursorForPosition finds the nearest text position, so a mouse past the end of a line
        // still names that line.
        const int line = txtResults->cursorForPosition(help->pos()).blockNumber();
        if (std::find(belowChance_.begin(), belowChance_.end(), line) != belowChance_.end()) {
            // The first line states the gain of everyone placed, the others a team's.
            QToolTip::showText(
                help->globalPos(),
                line == 0 ? QStringLiteral("Below chance: the people placed can expect fewer "
                                           "points than people placed at random would earn, "
                                           "so the simulator is likely to show a loss")
                          : QStringLiteral("Below chance: this team's members can expect fewer "
                                           "points than people placed at random would earn, "
                                           "so the simulator is likely to show them losing"),
                txtResults->viewport());
            // Returning true stops the box's general tool tip from replacing this one. On unmarked
            // lines the event goes on, and the general tool tip set in buildWidgets shows.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Copies MainControls and the session state into every widget. It rereads all of it on each call,
// so it can follow any command or pool change.
void MainWindow::render() {
    const MainControls& c = primary_.Setup.Controls;
    setWindowTitle(QStringLiteral("Quorumcraft - ") +
                   QString::fromStdString(FileNameOf(primary_.Pool.PoolPath, true)));
    lblObjective->setText(QString::fromStdString(c.ObjectiveText));
    fraInclude->setTitle(QString::fromStdString(c.IncludeCaption));
    model_->sync();

    // The list is rebuilt only when the team count changes, with signals blocked so that clearing
    // it does not send an index to ChooseTeam. With TeamChoices 4 the items are "1" to "4", and
    // TeamSelected 2 shows "3".
    if (cboTeamForSelected->count() != c.TeamChoices) {
        const QSignalBlocker quiet(cboTeamForSelected);
        cboTeamForSelected->clear();
        QStringList teams;
        teams.reserve(c.TeamChoices);
        for (int t = 1; t <= c.TeamChoices; ++t)
            teams << QString::number(t);
        cboTeamForSelected->addItems(teams);
    }
    if (cboTeamForSelected->currentIndex() != c.TeamSelected) {
        const QSignalBlocker quiet(cboTeamForSelected);
        cboTeamForSelected->setCurrentIndex(c.TeamSelected);
    }

    // The people placed by hand are marked on their lines: the mark may change while the
    // text stays (a mark released on the team board).
    const std::optional<StatedGains>& gains = primary_.Setup.Gains;
    // Both lists hold line numbers in the results text and are handed to markResults.
    const std::vector<int> byHand = ResultsLinesByHand(primary_.Teams, gains);
    const std::vector<int> belowChance = ResultsLinesBelowChance(primary_.Teams, gains);
    std::size_t results = std::hash<std::string>{}(c.Results);
    for (const int line : byHand)
        results = results * 31 + static_cast<std::size_t>(line) + 1;
    for (const int line : belowChance)
        results = results * 37 + static_cast<std::size_t>(line) + 1;
    // The emptiness test also resets the box when the box and the text disagree on being empty,
    // even if the hashes happen to match.
    if (results != shownResults_ || txtResults->document()->isEmpty() != c.Results.empty()) {
        // The box shows the text's CR LF line breaks as plain line breaks.
        txtResults->setPlainText(QString::fromStdString(c.Results).replace(QStringLiteral("\r\n"),
                                                                           QStringLiteral("\n")));
        // Marks are applied after setPlainText, because setPlainText replaces the document and the
        // formats merged into it.
        markResults(byHand, belowChance);
        shownResults_ = results;
    }

    cmdCalculate->setEnabled(c.Calculate);
    mnuCalculate->setEnabled(c.Calculate);
    cboTeamForSelected->setEnabled(c.TeamForSelected);
    cmdPlace->setEnabled(c.Place);
    cmdSelectAll->setEnabled(c.SelectAll);
    // When SelectAllIsDefault is set, keyPressEvent clicks Select All on Enter.
    cmdSelectAll->setDefault(c.SelectAllIsDefault);
    cmdClearAll->setEnabled(c.ClearAll);
    cmdPrint->setEnabled(c.TeamOutput);
    cmdExport->setEnabled(c.TeamOutput);
    mnuPrintTeams->setEnabled(c.TeamOutput);
    mnuTeamBoard->setEnabled(c.TeamOutput);
    mnuImproveTeams->setEnabled(c.TeamOutput);
    mnuExportTeams->setEnabled(c.TeamOutput);
    mnuExportTeamsCsv->setEnabled(c.TeamOutput);
    cmdSimulator->setEnabled(c.Simulator);
    mnuSimulator->setEnabled(c.Simulator);
}

void MainWindow::filterAvailable(const QString& text) {
    // The filter is stored in the session first; refilter then rereads which rows pass it.
    primary_.Setup.Available.SetFilter(text.toStdString());
    model_->refilter();
}

void MainWindow::itemCheckRequested(int row, bool checked) {
    // Both arguments go to ItemCheck unchanged. render runs whether the check succeeded or not,
    // then Tell reports the status.
    const Status status = Guarded([&] { return ItemCheck(primary_, row, checked); });
    render();
    Tell(this, status);
}

void MainWindow::askToCustomizeEmptyPool() {
    // Yes opens the attribute editor and No the profile editor, so an empty pool always leads into
    // one of the two editors.
    if (Dialogs::instance().ask(this, QString::fromLatin1(CustomizeAttributesQuestion)))
        openAttributeEditor();
    else
        openProfileEditor();
}

void MainWindow::openAttributeEditor() {
    // The attribute editor opens on attribute number 1.
    primary_.Editors.CurrentAttributeNumber = 1;
    OpenAttributeEditor(primary_.Pool, primary_.Editors, this);
    render();
}

void MainWindow::openProfileEditor() {
    OpenProfileEditor(profileEditor_, this);
    render();
}

// Returns Tell's answer, which is false when RefuseIfPoolReplaced reports a failure; the message
// then ends with the outcome text, such as "Nothing was exported.". render runs in both cases.
bool MainWindow::teamsStillFromPool(const char* outcome) {
    const Status status = GuardedBusy([&] { return RefuseIfPoolReplaced(primary_, outcome); });
    render();
    return Tell(this, status);
}

void MainWindow::openSimulator() {
    // Nothing placed, nothing to play out, however the command was reached.
    if (!primary_.Setup.Controls.Simulator || !teamsStillFromPool("Nothing was simulated."))
        return;
    // Reached only when the simulator flag is set and the teams still come from the open pool.
    OpenSimulator(primary_, this);
    render();
}

void MainWindow::openTeamBoard() {
    // The control flag is checked again here because the menu entry's enabled state comes from the
    // last render.
    if (!primary_.Setup.Controls.TeamOutput ||
        !teamsStillFromPool("The team board was not opened."))
        return;
    // The board gets this window's improveBudget, the same budget that improveTeams passes to
    // RunImprovement.
    TeamBoardWindow board(primary_, this);
    board.improveBudget = improveBudget;
    board.exec();
    render();
}

void MainWindow::openRules() {
    // Naming the people of a large pool takes a moment before the window shows.
    std::unique_ptr<RulesWindow> rules;
    {
        BusyCursor busy;
        // Only construction runs under the busy cursor; exec runs without it, so the cursor is
        // normal while the user works in the window.
        rules = std::make_unique<RulesWindow>(primary_, this);
    }
    rules->exec();
    render();
}

void MainWindow::improveTeams() {
    if (!primary_.Setup.Controls.TeamOutput)
        return;
    // The work runs on its own copy; the user's input is held until it is taken back.
    SimulationInput teams = SimulationInputOf(primary_);
    // The structure is copied as well, so the run holds no reference into primary_.
    const std::vector<std::string> structure = primary_.Setup.Objective.Structure;
    const ImproveRules rules = ImproveRulesOf(primary_);
    const Improvement improvement =
        RunImprovement(this, improveBudget, [&](const ImproveLimits& limits) {
            return ImproveTeams(teams, structure, limits, {}, rules);
        });
    // The grid is taken back after RunImprovement returns, and the message reports whatever the
    // improvement found.
    TakeTeams(primary_, teams.Teams.TeamGrid);
    render();
    ui::Dialogs::instance().inform(this, QString::fromStdString(ImprovementMessage(improvement)));
}

void MainWindow::setObjective() {
    ObjectiveDialog dialog(primary_, this);
    dialog.exec();
    render();
}

// The shared ending of busy commands: run guarded under the busy cursor, render, then tell.
void MainWindow::runBusy(const std::function<Status()>& command) {
    const Status status = GuardedBusy(command);
    render();
    Tell(this, status);
}

void MainWindow::recommend() {
    const Status status = GuardedBusy([this] { return Recommend(primary_); });
    render();
    // A failed recommendation is told and ends the command, so LeftOutMessage is only asked after
    // a success.
    if (!Tell(this, status))
        return;
    // Whom a rule kept from every place stays checked in the list; saying who and which
    // rule keeps anyone from being left out unseen.
    if (const std::string leftOut = LeftOutMessage(primary_); !leftOut.empty())
        ui::Dialogs::instance().inform(this, QString::fromStdString(leftOut));
}

void MainWindow::selectAll() {
    runBusy([this] { return SelectAll(primary_); });
}

void MainWindow::clearAll() {
    // ClearAll returns nothing, so the lambda reports success with an empty Status.
    runBusy([this] {
        ClearAll(primary_);
        return Status();
    });
}

void MainWindow::place() {
    // Runs through Guarded, without the busy cursor that runBusy adds.
    const Status status = Guarded([this] { return Place(primary_); });
    render();
    Tell(this, status);
}

void MainWindow::reset() {
    runBusy([this] { return Reset(primary_); });
}

void MainWindow::openNewPool() {
    // Other pools most often lie beside the open one; where its folder is gone, the
    // default pool's.
    const FileDialogRequest request =
        BesidePool({QStringLiteral("Open/New Pool"), PoolFilters(), QStringLiteral("qcp"),
                    QFile::decodeName(primary_.Shell.DefaultPoolFolder.c_str()), false},
                   primary_.Pool.PoolPath);
    // An empty result opens nothing.
    const QString chosen = ChooseFileToOpenOrCreate(this, request);
    if (!chosen.isEmpty())
        openPool(chosen);
}

void MainWindow::openPool(const QString& path) {
    // A file that holds no profiles is only taken for a pool with the user's Yes: saving
    // a profile into it would overwrite what it holds.
    if (const auto question = QuestionBeforeOpening(PathOf(path));
        question && !Dialogs::instance().ask(this, QString::fromStdString(*question)))
        return;
    // switched is set only once OpenPool succeeds. A failed open therefore leaves the recent list,
    // the warning and the empty-pool question untouched. A failure from showFirstProfileAfter
    // still counts as switched, because the pool has changed by then.
    bool switched = false;
    bool converted = false;
    const Status status = GuardedBusy([&] {
        auto opened = OpenPool(primary_, PathOf(path));
        if (!opened)
            return opened.status();
        switched = true;
        converted = opened->Converted;
        return showFirstProfileAfter(opened->Loaded);
    });
    render();
    if (switched) {
        RememberRecentPool(primary_.Pool.PoolPath);
        showRecentPools();
    }
    // After a switch the messages come in a fixed order: the conversion notice, the status, the
    // attribute-file warning, then the customise question for an empty pool.
    if (converted)
        Dialogs::instance().inform(this, QString::fromLatin1(ConvertedMessage));
    Tell(this, status);
    if (switched)
        tellAttributeFileWarning();
    if (switched && PoolIsEmpty(primary_.Pool.PoolPath))
        askToCustomizeEmptyPool();
}

void MainWindow::tellAttributeFileWarning() {
    // Told once, when the pool is opened: the user can still work with the pool, and the
    // file is only ever replaced by the attribute editor's save.
    if (const auto warning = AttributeFileWarning(primary_.Pool.PoolPath))
        Dialogs::instance().inform(this, QString::fromStdString(*warning));
}

void MainWindow::openRecentPool(const QString& path) {
    // Open would make a new, empty pool under a name that is not there: from this list
    // the user meant the pool that was, so the entry goes instead.
    if (!QFileInfo::exists(path)) {
        // The stored entry is removed and the menu relabelled before the message shows.
        ForgetRecentPool(PathOf(path));
        showRecentPools();
        Dialogs::instance().inform(this, VanishedPoolMessage(path));
        return;
    }
    openPool(path);
}

void MainWindow::graft() {
    // Other pools most often lie beside the open one.
    const FileDialogRequest request = BesidePool(
        {QStringLiteral("Graft Source"), PoolFilters(), QStringLiteral("CWP"), QString(), true},
        primary_.Pool.PoolPath);
    const QString chosen = Dialogs::instance().openFile(this, request);
    if (chosen.isEmpty())
        return;
    // The pool-write question comes after the file is chosen, so cancelling the choice asks
    // nothing.
    const std::optional<TornTail> tail = mayExtendPool("Could not graft", "the people grafted");
    if (!tail)
        return;
    // *tail tells GraftPool whether it may overwrite a tail that is not a whole number of
    // profiles.
    runBusy([&] {
        auto grafted = GraftPool(primary_, PathOf(chosen), *tail);
        if (!grafted)
            return grafted.status();
        return showFirstProfileAfter(grafted->Loaded);
    });
}

void MainWindow::importPeople() {
    // Spreadsheets are most often saved beside the pool they are meant for.
    const FileDialogRequest request =
        BesidePool({QStringLiteral("Import People (CSV)"),
                    {QStringLiteral("CSV Files (*.csv)"), QStringLiteral("All Files (*)")},
                    QStringLiteral("csv"),
                    QString(),
                    true},
                   primary_.Pool.PoolPath);
    const QString chosen = Dialogs::instance().openFile(this, request);
    if (chosen.isEmpty())
        return;
    const std::optional<TornTail> tail =
        mayExtendPool("Could not import people into", "the people imported");
    if (!tail)
        return;
    // Starts as an empty success so that the lambda has something to assign to; on a failed read
    // only the error's error field becomes the Status.
    Result<CsvImport, CsvFailure> people = CsvImport{};
    const Status read = GuardedBusy([&] {
        people = ReadPeopleCsvFile(PathOf(chosen), primary_.Pool.AttributeTable);
        return people ? Status() : Status(people.error().error);
    });
    // Nothing is written until the user has seen what will be.
    if (!Tell(this, read))
        return;
    // *people is only read after Tell has reported a successful read, so it holds the parsed
    // import.
    ImportPreview preview(*people, primary_.Pool.AttributeTable,
                          QFile::decodeName(FileNameOf(primary_.Pool.PoolPath, true).c_str()),
                          this);
    if (preview.exec() != QDialog::Accepted)
        return;
    runBusy([&] {
        auto imported = ImportPeople(primary_, *people, *tail);
        if (!imported)
            return imported.status();
        return showFirstProfileAfter(imported->Loaded);
    });
}

// Three kinds of answer. nullopt comes when the pool is not writable, when the check itself fails,
// or when the user declines. Keep comes when there is nothing to ask, and Overwrite when the user
// agrees to give up the tail. Every failure is told with the doing prefix, such as "Could not
// graft".
std::optional<TornTail> MainWindow::mayExtendPool(const char* doing, const char* with) {
    const std::string& pool = primary_.Pool.PoolPath;
    if (!Tell(this, Doing(doing, CheckPoolWritable(pool))))
        return std::nullopt;
    // A file that is no whole number of profiles may be no pool at all: its tail is only
    // given up with the user's consent, as the profile editor asks.
    auto question = QuestionBeforeWriting(pool, with);
    if (!Tell(this, Doing(doing, question.status())))
        return std::nullopt;
    // An empty optional means the file needs no question, so whatever it holds is kept.
    if (!*question)
        return TornTail::Keep;
    if (!Dialogs::instance().ask(this, QString::fromStdString(**question)))
        return std::nullopt;
    return TornTail::Overwrite;
}

void MainWindow::exportPool() {
    // The name ending is added to the pool's name: ".txt" here, " Teams.txt" for the teams export.
    exportAs(TextExport(QStringLiteral("Export Pool As")), ".txt", "Could not export the pool to",
             ExportPool);
}

void MainWindow::exportTeams() {
    if (teamsStillFromPool("Nothing was exported."))
        exportAs(TextExport(QStringLiteral("Export Results As")), " Teams.txt",
                 "Could not export the teams to", ExportTeams);
}

void MainWindow::exportPoolCsv() {
    exportAs(CsvExport(QStringLiteral("Export Pool as CSV")), ".csv",
             "Could not export the pool to", ExportPoolCsv);
}

void MainWindow::exportTeamsCsv() {
    if (teamsStillFromPool("Nothing was exported."))
        exportAs(CsvExport(QStringLiteral("Export Teams as CSV")), " Teams.csv",
                 "Could not export the teams to", ExportTeamsCsv);
}

void MainWindow::exportAs(const FileDialogRequest& request, const char* nameEnding,
                          const char* doing, Status (*write)(const Primary&, const std::string&)) {
    // Beside the pool, named after it: where a user looks for it afterwards.
    const QString target = chooseExportTarget(
        BesidePool(request, primary_.Pool.PoolPath, QString::fromUtf8(nameEnding)), doing);
    // An empty target means no file was chosen, and nothing is written.
    if (!target.isEmpty())
        runBusy([&] { return write(primary_, PathOf(target)); });
}

Status MainWindow::showFirstProfileAfter(const Status& loaded) {
    // The profile editor is recreated even when loading failed. A load failure wins over the
    // editor's status, so that is what the user is told.
    const Status shown = profileEditor_.Create();
    return loaded ? shown : loaded;
}

QString MainWindow::chooseExportTarget(const FileDialogRequest& request, const char* doing) {
    // The pool's own files are refused before the question whether to replace them.
    return ChooseFileToSave(this, request, [this, doing](const QString& path) {
        return Doing(doing, CheckOutputTarget(primary_.Pool, PathOf(path)));
    });
}

void MainWindow::printPool() {
    // Starts as an empty success so it can be assigned inside the busy block; the block ends the
    // busy cursor before any message or print dialog opens.
    Result<std::vector<std::string>> lines = std::vector<std::string>{};
    {
        BusyCursor busy;
        lines = PoolListingOf(primary_, PoolListingFor::Print);
    }
    if (Tell(this, lines.status()))
        print(QStringLiteral("Quorumcraft - Pool"), *lines, ".pdf");
}

void MainWindow::printTeams() {
    if (!teamsStillFromPool("Nothing was printed."))
        return;
    // PrintedTeamListing gives the lines with no status to check, unlike PoolListingOf.
    print(QStringLiteral("Quorumcraft - Teams"), PrintedTeamListing(primary_), " Teams.pdf");
}

void MainWindow::print(const QString& documentName, const std::vector<std::string>& lines,
                       const char* pdfNameEnding) {
    QStringList text;
    text.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        text << QString::fromStdString(line);
    // A PDF saved instead goes beside the pool, as the exports do.
    const FileDialogRequest pdf =
        BesidePool({}, primary_.Pool.PoolPath, QString::fromUtf8(pdfNameEnding));
    // Only the folder and name of the request are used: they suggest where a PDF goes, beside the
    // pool with pdfNameEnding added to its name.
    Tell(this,
         Guarded([&] { return PrintListing(this, documentName, text, pdf.folder, pdf.name); }));
}

HelpWindow& MainWindow::help() {
    // Made on first use with this window as parent and then reused, so the page being read stays
    // between showings; closeEvent closes it.
    if (!help_)
        help_ = new HelpWindow(this);
    return *help_;
}

void MainWindow::showHelpTopics() {
    help().showPage(HelpWindow::Page::Topics);
}

void MainWindow::showQuickstart() {
    help().showPage(HelpWindow::Page::Quickstart);
}

void MainWindow::showAbout() {
    // Launcher has cleared StartupSplash by the time this window exists, so this box shows Close
    // and runs no timer.
    AboutSplash about(primary_, this);
    about.exec();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // When the profile prompt returns false the close is refused, and the help window stays open
    // as well.
    if (!PromptToSaveProfile(profileEditor_, this)) {
        event->ignore();
        return;
    }
    // The help window is a top-level window of its own, so it is closed here rather than left on
    // screen after the main window.
    if (help_)
        help_->close();
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // The drag must be accepted here for the drop to be delivered. dropEvent runs the same
    // DroppedPool test again on the drop.
    if (DroppedPool(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    // The path is worked out again from the drop's own data rather than kept from dragEnterEvent.
    const QString path = DroppedPool(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Opening may ask or tell something; the program the file came from waits for the drop
    // to finish, so the pool opens once it has.
    QMetaObject::invokeMethod(
        this, [this, path] { openPool(path); }, Qt::QueuedConnection);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // The default button answers Enter wherever the focus is, unless a button has it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter in the filter ends the typing and goes on to the people it shows: checking
    // everyone there would check those it hides too.
    if (enter && txtFilter->hasFocus()) {
        // Enter in the filter only moves the focus to the list; the key goes no further.
        lstInclude->setFocus(Qt::OtherFocusReason);
        return;
    }
    // isEnabled is checked too, so a disabled default Select All lets Enter go on to the base
    // handler.
    if (enter && cmdSelectAll->isDefault() && cmdSelectAll->isEnabled()) {
        cmdSelectAll->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace qc::ui
