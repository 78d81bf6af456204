#pragma once
// What assistive technology finds in a window: every input, list and
// button must have a name - its accessible name, the text of the label
// whose buddy it is, or a button's own text.
#include <QStringList>

class QWidget;

// The controls of `window` (by class and object name) that have no name for
// assistive technology. Empty when every control can be reached.
QStringList UnnamedControls(QWidget *window);

// The controls of `window` that break the naming rules, each with the rule:
// unnamed controls; a button with a caption named otherwise than by its
// caption; a hint (tool tip) missing from a captioned button's description
// or not naming a picture-only button; a combo box or edit with a label
// not named by it; a date field's calendar button without a name or out of
// Tab's reach.
QStringList AccessibilityFaults(QWidget *window);
