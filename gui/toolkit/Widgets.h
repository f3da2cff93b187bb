#pragma once

#include <QSize>
#include <QString>
#include <qnamespace.h>

class QPushButton;
class QWidget;

namespace qc::ui {

// The frame of the program's tool windows: a title and a close box, no minimise or
// maximise box.
inline constexpr Qt::WindowFlags ToolWindowFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// A named push button. Given a size, the button keeps it, growing only where its caption
// needs more room in the current font; without one, its layout sizes it.
QPushButton* MakeButton(const QString& name, const QString& text, QSize size = {});

// Gives every control of the window, its frames' controls too, its place at once rather
// than when the window is first shown, so that the places can be read from the start.
void LayOutNow(QWidget* window);

} // namespace qc::ui
