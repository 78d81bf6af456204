#pragma once
// The help window "Ajuda do Tesselmar": the manual's contents as a tree, a
// search over the text of every section with its results listed, and the
// page shown at the section chosen.
#include <QWidget>

class HelpManual;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(const HelpManual &manual, QWidget *parent = nullptr);

    // Shows the chapter or section `link` ("socios.html#ficha") and selects
    // it in the contents.
    void openLink(const QString &link);
    // The chapter or section shown.
    QString currentLink() const { return current_; }
    // Lists the sections holding every word of `words` and selects the
    // first; the number found.
    int search(const QString &words);

private:
    void showSource(const QUrl &url);
    // Selects the first of `words` in the section shown.
    void markFirst(const QString &words);

    const HelpManual &manual_;
    QLineEdit *searchEdit_;
    QTabWidget *pages_;
    QTreeWidget *contents_;
    QListWidget *results_;
    QTextBrowser *browser_;
    QString current_;
    QString searched_;
};
