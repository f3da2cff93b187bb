#pragma once

#include <QGroupBox>
#include <QMargins>

namespace qc::ui {

// A named group box whose controls are laid out over its whole area, `margins` from its
// edges, so that they line up with those of the frames beside it whatever their titles;
// the top margin grows where the title's text needs more room. It asks for the room its
// controls and its title take, no more.
class Frame final : public QGroupBox {
public:
    Frame(const QString& name, const QString& title, QLayout* layout, QMargins margins);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QSize titleRoom() const;
};

} // namespace qc::ui
