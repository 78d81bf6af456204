#pragma once
// Opening the manual: at the section of a window ("Ajuda" buttons, F1) or
// at a section named. One help window at a time.
#include <QString>

class HelpWindow;
class QWidget;

// Opens the help window at the section of `window` (or of the innermost
// window around it that the manual tells about).
void ShowHelpFor(const QWidget *window);
// Opens the help window at `link` ("socios.html#ficha"), over `over`'s
// window (and usable while a modal window is open).
void ShowHelpAt(const QString &link, const QWidget *over = nullptr);
// The help window open, or null.
HelpWindow *OpenHelpWindow();
// F1 anywhere in the program opens the section of the window that has the
// keyboard. Installed once on the application.
void InstallHelpKey();
