#include "csv/PeopleCsv.h"
#include "editors/ProfileEditor.h"
#include "gui/board/ImproveProgressWindow.h"
#include "gui/editors/AttributeEditorWindow.h"
#include "gui/editors/ProfileEditorWindow.h"
#include "gui/main/AboutSplash.h"
#include "gui/main/HelpWindow.h"
#include "gui/main/ImportPreview.h"
#include "gui/main/MainWindow.h"
#include "gui/rules/RulesWindow.h"
#include "gui/setup/ObjectiveDialog.h"
#include "gui/simulator/GainChartWindow.h"
#include "gui/simulator/SimulatorWindow.h"
#include "gui/toolkit/Widgets.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "support/Pools.h"

#include "ScriptedDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

using namespace qc;
using namespace qc::ui;

namespace {

// Whether a push button's caption fits where the style draws it. Its size hint would say
// more than the caption needs: styles give captioned buttons a minimum width.
bool ShowsWhole(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect label =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    return text.width() <= label.width() && text.height() <= label.height();
}

// Whether a frame's title fits within the frame, drawn whole.
bool ShowsWhole(const QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The letters' ink must fit: the style sizes the title by it, and the advance of a last
    // letter such as "n" reaches a pixel or two past it.
    return box->rect().contains(label) &&
           box->fontMetrics().boundingRect(box->title()).width() <= label.width();
}

bool ShowsWhole(const QLabel* label) {
    if (label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height();
    const QSize hint = label->sizeHint();
    return hint.width() <= label->width() && hint.height() <= label->height();
}

// The controls of the window whose captions are cut off, by name and caption.
QStringList CutOff(const QWidget* window) {
    QStringList cut;
    const auto check = [&](const QWidget* control, const QString& caption, bool whole) {
        if (!caption.isEmpty() && control->isVisibleTo(window) && !whole)
            cut << control->objectName() + QStringLiteral(" \"") + caption + QLatin1Char('"');
    };
    for (const QLabel* label : window->findChildren<QLabel*>())
        check(label, label->text(), ShowsWhole(label));
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (const auto* push = qobject_cast<const QPushButton*>(button))
            check(push, push->text(), ShowsWhole(push));
        else
            check(button, button->text(),
                  button->width() >= button->sizeHint().width() &&
                      button->height() >= button->sizeHint().height());
    }
    for (const QGroupBox* box : window->findChildren<QGroupBox*>())
        check(box, box->title(), ShowsWhole(box));
    // A box too low for its text clips the letters: a line of them must fit in the field
    // where a drop-down or an edit shows it (the edit of an editable drop-down is that
    // field itself).
    for (const QWidget* box : window->findChildren<QWidget*>()) {
        const bool text = qobject_cast<const QComboBox*>(box) ||
                          (qobject_cast<const QLineEdit*>(box) &&
                           !qobject_cast<const QComboBox*>(box->parentWidget()));
        if (text && box->isVisibleTo(window) &&
            TextFieldHeight(box, box->height()) < box->fontMetrics().height())
            cut << box->objectName() + QStringLiteral(" too low");
    }
    return cut;
}

// The buttons that are not wholly in the window, or that lie over another button.
QStringList Hidden(const QWidget* window) {
    QStringList hidden;
    std::vector<std::pair<QString, QRect>> places;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QRect place(button->mapTo(window, QPoint()), button->size());
        if (!window->rect().contains(place))
            hidden << button->objectName() + QStringLiteral(" outside the window");
        for (const auto& [name, other] : places)
            if (place.intersects(other))
                hidden << button->objectName() + QStringLiteral(" over ") + name;
        places.emplace_back(button->objectName(), place);
    }
    return hidden;
}

// Where the window shows a report or a log: whether its columns and lines show. The
// report's columns need a width that a small screen may not have.
QStringList Unreadable(QWidget* window) {
    QStringList unreadable;
    const bool room =
        window->width() + WindowFrameRoom.width() < window->screen()->availableGeometry().width();
    auto* report = window->findChild<QPlainTextEdit*>(QStringLiteral("txtReport"));
    if (report && room) {
        report->setPlainText(QStringLiteral("Last Name, First Name (Position)\tQuorumcraft "
                                            "Points\t\tBaseline Points\t\tGains/Loss for Your "
                                            "Recommendation"));
        QApplication::processEvents();
        if (report->horizontalScrollBar()->maximum() > 0)
            unreadable << QStringLiteral("the report's headings");
        report->clear();
    }
    if (const auto* log = window->findChild<QListView*>(QStringLiteral("rtfLog"))) {
        // What shows of it: a view larger than its frame is cut by the frame.
        if (log->viewport()->visibleRegion().boundingRect().height() <
            3 * log->fontMetrics().lineSpacing())
            unreadable << QStringLiteral("three lines of the log");
    }
    return unreadable;
}

// The window's access keys (the letters after "&") that its buttons and menu bar share.
QStringList SharedAccessKeys(const QWidget* window) {
    QStringList captions;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        captions << button->text();
    if (const auto* menus = window->findChild<QMenuBar*>())
        for (const QAction* menu : menus->actions())
            captions << menu->text();
    QStringList shared;
    QMap<QChar, QString> taken;
    for (const QString& caption : captions) {
        // "&&" shows an ampersand and marks no key.
        qsizetype at = caption.indexOf(QLatin1Char('&'));
        while (at >= 0 && at + 1 < caption.size() && caption.at(at + 1) == QLatin1Char('&'))
            at = caption.indexOf(QLatin1Char('&'), at + 2);
        if (at < 0 || at + 1 >= caption.size())
            continue;
        const QChar key = caption.at(at + 1).toLower();
        if (taken.contains(key))
            shared << QStringLiteral("%1 of \"%2\" and \"%3\"").arg(key, taken[key], caption);
        taken.insert(key, caption);
    }
    return shared;
}

// The program's state, with the profile editor's core over its pool.
struct Program {
    Primary primary;
    ProfileEditor profiles{primary.Pool, primary.Editors, PoolReloader(primary)};
};

using Opener = std::unique_ptr<QWidget> (*)(Program&);

const struct {
    const char* name;
    Opener open;
} kWindows[] = {
    {"main window",
     [](Program& p) -> std::unique_ptr<QWidget> {
         return std::make_unique<MainWindow>(p.primary, p.profiles);
     }},
    {"profile editor",
     [](Program& p) -> std::unique_ptr<QWidget> {
         return std::make_unique<ProfileEditorWindow>(p.profiles, nullptr);
     }},
    {"attribute editor",
     [](Program& p) -> std::unique_ptr<QWidget> {
         return std::make_unique<AttributeEditorWindow>(p.primary.Pool, p.primary.Editors, nullptr);
     }},
    {"objective",
     [](Program& p) -> std::unique_ptr<QWidget> {
         return std::make_unique<ObjectiveDialog>(p.primary, nullptr);
     }},
    {"simulator",
     [](Program& p) -> std::unique_ptr<QWidget> {
         return std::make_unique<SimulatorWindow>(p.primary, nullptr);
     }},
    {"rules",
     [](Program& p) -> std::unique_ptr<QWidget> {
         p.primary.Rules.Rules = {{RuleKind::Together, {1, 2}}, {RuleKind::Apart, {2, 1}}};
         return std::make_unique<RulesWindow>(p.primary, nullptr);
     }},
    {"about",
     [](Program& p) -> std::unique_ptr<QWidget> {
         return std::make_unique<AboutSplash>(p.primary, nullptr);
     }},
    {"help",
     [](Program&) -> std::unique_ptr<QWidget> {
         auto help = std::make_unique<HelpWindow>();
         help->showPage(HelpWindow::Page::Topics);
         return help;
     }},
    {"import preview",
     [](Program& p) -> std::unique_ptr<QWidget> {
         CsvImport people;
         people.Records = {test::Person("Baker", "Ann", "Clerk")};
         people.IgnoredColumns = {"Shoe Size"};
         people.Cuts = {{2, "Last Name", "Bakerbakerbakerbaker"}};
         return std::make_unique<ImportPreview>(people, p.primary.Pool.AttributeTable,
                                                QStringLiteral("Pool.qcp"), nullptr);
     }},
    {"chart",
     [](Program&) -> std::unique_ptr<QWidget> {
         GainChart gains;
         gains.Teams = {{"Team 1", 24, {30, 18}, 2}, {"Team 2", -15, {-15}, 1}};
         gains.Average = 9;
         return std::make_unique<GainChartWindow>(gains, nullptr);
     }},
    {"improvement's progress",
     [](Program&) -> std::unique_ptr<QWidget> {
         auto progress = std::make_unique<ImproveProgressWindow>(nullptr);
         progress->show({12.5, std::chrono::milliseconds(1500)});
         return progress;
     }},
};

// The buttons whose access keys users reach for, by window.
const char* const kKeyedButtons[] = {
    "cmdSet",   "cmdRules", "cmdSelectAll", "cmdCalculate",    "cmdSimulator", "cmdStart",
    "cmdChart", "cmdCopy",  "cmdCopyTable", "cmdKeepTogether", "cmdKeepApart"};

} // namespace

class WindowCaptionsTest : public QObject {
    Q_OBJECT

private slots:
    void noCaptionIsCutOff_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("points"); // 0 for the default font
        for (const int points : {0, 16})
            for (int w = 0; w < static_cast<int>(std::size(kWindows)); ++w)
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2").arg(QLatin1String(kWindows[w].name),
                                                 points ? QStringLiteral("%1 points").arg(points)
                                                        : QStringLiteral("default font"))))
                    << w << points;
    }

    // Under the default font and a large one, at the scale the run sets: every label,
    // button and frame title shows its whole text, every box is high enough for its
    // letters, no button lies outside the window or over another, the report shows its
    // four columns and the log three lines, and at the default font the window can be
    // brought onto its screen whole, frame and all.
    void noCaptionIsCutOff() {
        QFETCH(int, window);
        QFETCH(int, points);
        const QFont original = QApplication::font();
        const auto restore = qScopeGuard([&] { QApplication::setFont(original); });
        if (points > 0) {
            QFont large = original;
            large.setPointSize(points);
            QApplication::setFont(large);
        }
        test::ScriptedDialogs dialogs;
        QTemporaryDir dir;
        Program program;
        program.primary.Pool.PoolPath = dir.filePath(QStringLiteral("Pool.qcp")).toStdString();
        test::WritePool(program.primary.Pool.PoolPath, {test::Person("Baker", "Ann", "Clerk"),
                                                        test::Person("Young", "Bob", "Manager")});
        QVERIFY(Refresh(program.primary));
        program.primary.Editors.CurrentAttributeNumber = 1;
        const std::unique_ptr<QWidget> shown = kWindows[window].open(program);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        const QStringList cut = CutOff(shown.get()) + Hidden(shown.get()) +
                                Unreadable(shown.get()) + SharedAccessKeys(shown.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        for (const char* name : kKeyedButtons)
            if (const auto* button = shown->findChild<QPushButton*>(QLatin1String(name)))
                QVERIFY2(button->text().contains(QLatin1Char('&')), name);
        if (points == 0) {
            const QSize room = shown->screen()->availableGeometry().size();
            QVERIFY2(shown->minimumSize().height() + WindowFrameRoom.height() <= room.height(),
                     qPrintable(QStringLiteral("%1 high at least, on a screen %2 high")
                                    .arg(shown->minimumSize().height())
                                    .arg(room.height())));
        }
    }
};

QTEST_MAIN(WindowCaptionsTest)
#include "WindowCaptionsTest.moc"
