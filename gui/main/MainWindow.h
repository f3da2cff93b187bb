#pragma once

#include "improve/Improve.h"
#include "pool/PoolEvents.h"
#include "pool/PoolFile.h"
#include "pool/Result.h"

#include <QMainWindow>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace qc {
class ProfileEditor;
struct Primary;
} // namespace qc

namespace qc::ui {

struct FileDialogRequest;
class AvailableListModel;
class HelpWindow;

// frmMain: the hub from which every other window opens, each modally over it. It shows
// Primary.Controls and the Available list, forwards every action to the core and renders
// again afterwards.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `profileEditor` is the program's profile editor, which lives from start-up to exit
    // (longer than this window) so that it follows every reading of the pool.
    MainWindow(Primary& primary, ProfileEditor& profileEditor, QWidget* parent = nullptr);
    ~MainWindow() override;

    // How long Improve Teams may work before it keeps what it has found.
    std::chrono::milliseconds improveBudget = DefaultImproveBudget;

    // Applies Primary.Controls and the Available list to the widgets.
    void render();

    // The failure of the first read of the pool, for whoever shows this window to tell
    // over it: while it is being built there is nothing on screen to own the message.
    Status takePreparationFailure() { return std::exchange(preparationFailure_, Status()); }

public slots:
    // The question for an empty pool: Yes opens the attribute editor, No the profile editor.
    void askToCustomizeEmptyPool();
    // Tells, in a message box, that the open pool's attribute file does not look like one;
    // nothing when it does.
    void tellAttributeFileWarning();
    void openAttributeEditor(); // frmAttributes
    void openProfileEditor();   // frmProfiles
    // frmSimulator2, modal over this window, on the placement shown now.
    void openSimulator();
    void setObjective();
    void recommend();
    void improveTeams();
    // frmTeamBoard, modal over this window, on the teams shown now.
    void openTeamBoard();
    // frmRules, modal over this window: the pool's rules, to which it adds those of the
    // people checked in the Available list.
    void openRules();
    void selectAll();
    void clearAll();
    void place();
    void reset();
    void openNewPool();
    // Opens the pool at `path` as Open/New Pool does once its dialog has named it: a name not
    // there yet makes a new pool.
    void openPool(const QString& path);
    void graft();
    // Import People (CSV): the file chosen, read and shown in frmImportPreview; Import
    // appends the people and reads the pool again as Graft does.
    void importPeople();
    void exportPool();
    void printPool();
    void exportTeams();
    void exportPoolCsv();
    void exportTeamsCsv();
    void printTeams();
    void showHelpTopics();
    void showQuickstart();
    void showAbout();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The results box's tooltip on a line that states a gain below chance says why.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();
    // `index` is the item's in the whole Available list, whatever the filter shows.
    void itemCheckRequested(int index, bool checked);
    // Narrows the Available list to the people whose name or position holds `text`.
    void filterAvailable(const QString& text);
    // Fills the Recent Pools menu from the stored list.
    void showRecentPools();
    void openRecentPool(const QString& path);
    // Runs a command under the busy cursor, re-renders, then tells its failure if any.
    void runBusy(const std::function<Status()>& command);
    // Before graft and import: refuses a pool the user may not write, and asks before
    // writing into one whose size is no whole number of profiles. What the append may do
    // with stray bytes, or nothing when it is not to happen.
    std::optional<TornTail> mayExtendPool(const char* doing, const char* with);
    // Before a command on the teams: false, with the pool read again and the user told,
    // when another program changed the pool since the teams were formed from it.
    bool teamsStillFromPool(const char* outcome);
    // The file an export writes, from its save dialog; empty when cancelled or refused.
    QString chooseExportTarget(const FileDialogRequest& request, const char* doing);
    // Every export: the target chosen, in the pool's folder suggesting the pool's name
    // followed by `nameEnding`, then written under the busy cursor.
    void exportAs(const FileDialogRequest& request, const char* nameEnding, const char* doing,
                  Status (*write)(const Primary&, const std::string&));
    // After a command that read the pool again: the editor brought back to record 1 of the
    // pool now open (on a new pool this creates its file, empty), and the reading's failure
    // told before any of the showing's.
    Status showFirstProfileAfter(const Status& loaded);
    // Prints a listing, telling a failure over this window; a PDF saved instead is
    // suggested as the pool's name followed by `pdfNameEnding`.
    void print(const QString& documentName, const std::vector<std::string>& lines,
               const char* pdfNameEnding);
    HelpWindow& help();

    // Marks the results box's lines of people placed by hand, and those that state a gain
    // below chance.
    void markResults(const std::vector<int>& byHand, const std::vector<int>& belowChance);

    Primary& primary_;
    ProfileEditor& profileEditor_;
    // Shows the pool again whenever it is re-read, whichever window changed it.
    PoolEvents::Subscription poolFollower_;
    AvailableListModel* model_ = nullptr;
    HelpWindow* help_ = nullptr;
    std::size_t shownResults_ = 0; // hash of the results text on display
    std::vector<int> belowChance_; // its lines that state a gain below chance
    Status preparationFailure_;

    QGroupBox* fraObjective = nullptr;
    QLabel* lblObjective = nullptr;
    QPushButton* cmdSet = nullptr;
    QPushButton* cmdRules = nullptr;
    QGroupBox* fraInclude = nullptr;
    QLineEdit* txtFilter = nullptr;
    QListView* lstInclude = nullptr;
    QLabel* lblPreexistingInstructions = nullptr;
    QComboBox* cboTeamForSelected = nullptr;
    QPushButton* cmdPlace = nullptr;
    QPushButton* cmdClearAll = nullptr;
    QPushButton* cmdSelectAll = nullptr;
    QGroupBox* fraRecommendation = nullptr;
    QPlainTextEdit* txtResults = nullptr;
    QPushButton* cmdReset = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdSimulator = nullptr;
    QPushButton* cmdCalculate = nullptr;

    QAction* mnuImproveTeams = nullptr;
    QAction* mnuTeamBoard = nullptr;
    QAction* mnuRules = nullptr;
    QAction* mnuOpenNewPool = nullptr;
    QMenu* mnuRecentPools = nullptr;
    QAction* mnuGraft = nullptr;
    QAction* mnuExportPool = nullptr;
    QAction* mnuExportTeams = nullptr;
    QAction* mnuImportPeople = nullptr;
    QAction* mnuExportPoolCsv = nullptr;
    QAction* mnuExportTeamsCsv = nullptr;
    QAction* mnuPrintPool = nullptr;
    QAction* mnuPrintTeams = nullptr;
    QAction* mnuCalculate = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuProfiles = nullptr;
    QAction* mnuAttributes = nullptr;
    QAction* mnuSimulator = nullptr;
    QAction* mnuTopics = nullptr;
    QAction* mnuQuickstart = nullptr;
    QAction* mnuAbout = nullptr;
};

} // namespace qc::ui
