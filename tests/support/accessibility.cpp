/*
 * Finds accessibility faults in a widget tree by walking every descendant widget of a window and
 * asking Qt's accessibility layer what name and description each one exposes. UnnamedControls
 * reports visible controls whose accessible name is blank. AccessibilityFaults starts from that
 * list and maps each visible label's buddy to the label's cleaned text. It then checks buttons,
 * combo boxes and date edits against their captions, tool tips and those label texts. Controls
 * nested in another control are left out of the naming checks, and each fault ends with the
 * widget's class and object name.
 */
#include "support/accessibility.h"

#include "ui/common/db_date_edit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace {

// Header views derive from QAbstractItemView, so they are excluded first; otherwise a table's
// header would be reported as a control of its own.
bool isControl(const QWidget *w)
{
    if (qobject_cast<const QHeaderView *>(w))
        return false;
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractItemView *>(w);
}

// A control inside another control (a combo box's edit, a view's
// buttons) is named through its owner.
bool insideControl(const QWidget *w, const QWidget *window)
{
    // Walks up from the parent and stops at `window`, so the window itself never counts as an
    // owner even when it is a control.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (isControl(p))
            return true;
    return false;
}

} // namespace

QStringList UnnamedControls(QWidget *window)
{
    QStringList out;
    // findChildren is recursive, so nested widgets are visited too. isVisibleTo(window) keeps
    // widgets that would show once the window is shown, even before it is shown.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!isControl(w) || !w->isVisibleTo(window) || insideControl(w, window))
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        // A widget with no accessible interface gets an empty name and so counts as unnamed.
        const QString name = a ? a->text(QAccessible::Name).trimmed() : QString();
        // The entry is the class name, a space, then the object name, e.g. "QLineEdit nameEdit";
        // an empty object name leaves only a trailing space.
        if (name.isEmpty())
            out << QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    }
    return out;
}

namespace {

// Reduces label or button text to what is read out: mnemonic ampersands are removed, the text is
// trimmed, then one trailing colon is dropped. For example, "&Name:" becomes "Name".
QString plain(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

QString accessibleText(QWidget *w, QAccessible::Text t)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(t).trimmed() : QString();
}

// True when at least one character is a letter or digit. Captions made only of symbols, such as
// "..." or ">", make the button count as picture-only below.
bool hasWords(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

} // namespace

QStringList AccessibilityFaults(QWidget *window)
{
    QStringList out;
    for (const QString &control : UnnamedControls(window))
        out << QStringLiteral("sem nome: ") + control;
    // Maps each buddy widget to the cleaned text of the label pointing at it; a later label for
    // the same buddy replaces an earlier one.
    QHash<QWidget *, QString> labels;
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy() && label->isVisibleTo(window))
            labels.insert(label->buddy(), plain(label->text()));
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        const QString id = QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()),
                                                       w->objectName());
        const QString name = accessibleText(w, QAccessible::Name);
        // Buttons inside another control are skipped here, as in UnnamedControls.
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && !insideControl(w, window)) {
            const QString caption = plain(b->text());
            const QString hint = b->toolTip().trimmed();
            if (hasWords(caption)) {
                if (name != caption)
                    out << QStringLiteral("nome \"%1\" em vez da legenda \"%2\": %3").arg(name, caption, id);
                // A tool tip equal to the caption adds nothing, so it is not required in the
                // description.
                if (!hint.isEmpty() && hint != caption && accessibleText(w, QAccessible::Description) != hint)
                    out << QStringLiteral("dica \"%1\" fora da descrição: %2").arg(hint, id);
            } else if (!hint.isEmpty() && name != hint) {
                // Without words in the caption the tool tip is the only text, so the accessible
                // name must equal it.
                out << QStringLiteral("imagem chamada \"%1\" em vez da dica \"%2\": %3").arg(name, hint, id);
            }
        }
        if (qobject_cast<QComboBox *>(w)) {
            // An explicit accessibleName wins over the buddy label's text; with neither, the combo
            // box is not checked here.
            const QString seen = w->accessibleName().isEmpty() ? labels.value(w) : w->accessibleName();
            if (!seen.isEmpty() && name != seen)
                out << QStringLiteral("escolha chamada \"%1\" em vez de \"%2\": %3").arg(name, seen, id);
        }
        if (auto *date = qobject_cast<DBDateEdit *>(w)) {
            QToolButton *calendar = date->calendarButton();
            // The calendar button must exist, have a name and accept Tab focus; a button that
            // takes focus only by click fails.
            if (!calendar || accessibleText(calendar, QAccessible::Name).isEmpty() ||
                !(calendar->focusPolicy() & Qt::TabFocus))
                out << QStringLiteral("calendário sem nome ou fora do Tab: ") + id;
        }
    }
    return out;
}
