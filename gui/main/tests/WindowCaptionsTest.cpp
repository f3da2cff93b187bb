#include "editors/ProfileEditor.h"
#include "gui/editors/AttributeEditorWindow.h"
#include "gui/editors/ProfileEditorWindow.h"
#include "gui/main/AboutSplash.h"
#include "gui/main/MainWindow.h"
#include "gui/setup/ObjectiveDialog.h"
#include "gui/simulator/SimulatorWindow.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "support/Pools.h"

#include "ScriptedDialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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
    return box->rect().contains(label) &&
           box->fontMetrics().horizontalAdvance(box->title()) <= label.width();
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
    return cut;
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
    {"about",
     [](Program& p) -> std::unique_ptr<QWidget> {
         return std::make_unique<AboutSplash>(p.primary, nullptr);
     }},
};

} // namespace

class WindowCaptionsTest : public QObject {
    Q_OBJECT

private slots:
    void noCaptionIsCutOff_data() {
        QTest::addColumn<int>("window");
        for (int w = 0; w < static_cast<int>(std::size(kWindows)); ++w)
            QTest::newRow(kWindows[w].name) << w;
    }

    // With the default font, every label, button and frame title shows its whole text.
    void noCaptionIsCutOff() {
        QFETCH(int, window);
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
        const QStringList cut = CutOff(shown.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(WindowCaptionsTest)
#include "WindowCaptionsTest.moc"
