#pragma once

#include <QWidget>

class QTextBrowser;

namespace qc::ui {

// The help viewer: our own pages, compiled into the program, in a browser window.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    enum class Page { Topics, Quickstart };

    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page and brings the window to the front.
    void showPage(Page page);
    QUrl currentPage() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Scales every picture of the page down to the width the text has, keeping its
    // proportions, and never above its own size: the pages are read without sideways
    // scrolling at any window size.
    void fitPictures();

    QTextBrowser* txtHelp = nullptr;
};

} // namespace qc::ui
