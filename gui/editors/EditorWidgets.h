#pragma once

#include "editors/EditorText.h"
#include "pool/Records.h"

#include <QMargins>
#include <QSize>
#include <QString>

#include <initializer_list>
#include <string>

class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace qc::ui {

// What the two editors share of their look, in pixels: the room between controls and
// frames, a caption's line above its box, a level's drop-down list, a name's box (twelve
// characters and room to spare), the buttons that step through the records and the
// slightly taller OK and Cancel that close the window, and a frame's margins.
inline constexpr int EditorSpacing = 7;
inline constexpr int CaptionHeight = 24;
inline constexpr int SelectorHeight = 21;
inline constexpr QSize NameBoxSize(161, 25);
inline constexpr QSize EditorButtonSize(73, 25);
inline constexpr QSize ClosingButtonSize(73, 26);
inline constexpr QMargins EditorFrameMargins(8, 16, 8, 8);

// A named label of plain text, at least a caption's line high.
QLabel* MakeLabel(const QString& name, const QString& text);

// Lays an editor window out: its frames side by side, its row of buttons below them, and
// the window fixed at the size they take.
void LayOutEditor(QDialog* window, std::initializer_list<QGroupBox*> frames, QLayout* buttons);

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
QComboBox* LevelSelector(Scale scale, const QString& name);
// Selects the item with exactly this text; an empty text selects none.
void ShowLevelText(QComboBox* selector, const std::string& utf8);

} // namespace qc::ui
