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

private:
    QTextBrowser* txtHelp = nullptr;
};

} // namespace qc::ui
