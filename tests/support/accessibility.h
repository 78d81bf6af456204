#pragma once
// What assistive technology finds in a window: every input, list and
// button must have a name - its accessible name, the text of the label
// whose buddy it is, or a button's own text.
#include <QStringList>

class QWidget;

// The controls of `window` (by class and object name) that have no name for
// assistive technology. Empty when every control can be reached.
QStringList UnnamedControls(QWidget *window);
