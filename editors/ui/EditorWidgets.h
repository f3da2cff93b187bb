#pragma once

#include "editors/EditorText.h"
#include "pool/Records.h"

#include <QRect>
#include <QString>
#include <qnamespace.h>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace qc::ui {

// Sizes and places are given in twips: 15 to a pixel at 96 dots per inch.
int Px(int twips);
QRect TwipRect(int left, int top, int width, int height);

// How much wider a control must be than `width` to show its text whole with the current
// font; 0 when it fits.
int Overflow(const QWidget* control, int width);
void Widen(QWidget* control, int by);
void Shift(QWidget* control, int by);

// The editors' fixed tool-window frame: a title and a close box, nothing else.
inline constexpr Qt::WindowFlags EditorWindowFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// A named label (plain text) or button at its place.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place);
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text,
                        const QRect& place);

QString ToQ(const std::string& utf8);
std::string FromQ(const QString& text);

// The text of a multi-line box cut to what its field can store; the box is set back to
// it, signals blocked, when the user typed or pasted past the limit.
std::string FittedText(QPlainTextEdit* box, std::size_t width);

// Shows a form's text in a box, leaving the box (and its caret) alone when it already
// shows it; a multi-line box is set with its signals blocked, as filling is no edit.
void ShowText(QLineEdit* box, const std::string& utf8);
void ShowText(QPlainTextEdit* box, const std::string& utf8);

// Tab and Shift+Tab move the focus out of the box, so that the keyboard reaches the
// controls after it; Ctrl+Tab types a tab instead.
void TabMovesFocus(QPlainTextEdit* box);

// Questions answered through the program's message boxes.
Ask AskThrough(QWidget* parent);

// A tooltip that shows user text as it is, even when it looks like markup.
QString PlainToolTip(const std::string& utf8);

// A drop-down list without typing holding a scale's texts, highest first, with the
// values as item data.
QComboBox* LevelSelector(QWidget* parent, Scale scale, const QString& name);
// Selects the item with exactly this text; an empty text selects none.
void ShowLevelText(QComboBox* selector, const std::string& utf8);

} // namespace qc::ui
