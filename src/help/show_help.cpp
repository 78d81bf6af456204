#include "help/show_help.h"

#include "help/help_manual.h"
#include "help/help_sections.h"
#include "help/help_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

QPointer<HelpWindow> helpWindow;

// F1 without modifiers, whichever widget has the keyboard.
class HelpKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && watched->isWidgetType()) {
                QWidget *at = QApplication::focusWidget();
                ShowHelpFor(at ? at : static_cast<QWidget *>(watched));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void ShowHelpFor(const QWidget *window) { ShowHelpAt(HelpSectionFor(window), window); }

void ShowHelpAt(const QString &link, const QWidget *over)
{
    // While a modal window is open only it and its own windows take input:
    // the help window then belongs to it (and closes with it). Otherwise it
    // belongs to the window it was asked from, so it never outlives the
    // main window.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner && over && over->window() != helpWindow)
        owner = const_cast<QWidget *>(over->window());
    if (!owner && helpWindow)
        owner = helpWindow->parentWidget();
    if (helpWindow && helpWindow->parentWidget() != owner)
        delete helpWindow.data();
    if (!helpWindow) {
        helpWindow = new HelpWindow(HelpManual::builtIn(), owner);
        // Nor does it keep the program running once the main window closed.
        helpWindow->setAttribute(Qt::WA_QuitOnClose, false);
    }
    helpWindow->openLink(link);
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
}

HelpWindow *OpenHelpWindow() { return helpWindow; }

void InstallHelpKey()
{
    static HelpKey *key = nullptr;
    if (!key && qApp) {
        key = new HelpKey(qApp);
        qApp->installEventFilter(key);
    }
}
