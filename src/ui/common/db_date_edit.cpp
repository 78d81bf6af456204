/*
 * Adds a trailing calendar action to DBEdit's line edit for date fields. The constructor creates
 * the action and finds the QToolButton that QLineEdit makes for it among its direct children.
 * showCalendar builds the popup frame and calendar on its first call and reuses them after that.
 * Both the calendar button and the key shortcuts lead into showCalendar. A picked day is written
 * through the field link and then shown by refresh. refresh enables the action only while the link
 * allows changes, and showCalendar checks the same condition again.
 */
#include "ui/common/db_date_edit.h"

#include "platform/dataset/format.h"
#include "ui/common/field_link.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A small drawn calendar sheet, until a window gives the button its picture.
QIcon defaultCalendarIcon()
{
    // A 16 × 16 transparent sheet: a framed white rectangle, a red band across its top, and dots
    // at x 3, 6, 9, 12 on rows y 8, 10, 12, twelve in all.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(200, 40, 40));
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 12; x += 3)
            p.drawPoint(x, y);
    return QIcon(pm);
}

} // namespace

DBDateEdit::DBDateEdit(QWidget *parent) : DBEdit(parent)
{
    // QLineEdit creates the tool button for an added action itself; calendarButton depends on that
    // and returns null if none is found.
    calendarAction_ = addAction(defaultCalendarIcon(), QLineEdit::TrailingPosition);
    calendarAction_->setObjectName(QStringLiteral("calendarAction"));
    // Named for assistive technology and reached by Tab like any button
    // (Alt+Down or F4 in the field drops the calendar down as well).
    calendarAction_->setText(QStringLiteral("Calendário"));
    calendarAction_->setToolTip(QStringLiteral("Escolher a data no calendário"));
    if (QToolButton *button = calendarButton()) {
        button->setObjectName(QStringLiteral("btnCalendar"));
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleDescription(calendarAction_->toolTip());
    }
    connect(calendarAction_, &QAction::triggered, this, &DBDateEdit::showCalendar);
    // Sets the action's enabled state for the initial, unbound link.
    refresh();
}

DBDateEdit::DBDateEdit(ds::DataSet *dataSet, const QString &field, QWidget *parent) : DBDateEdit(parent)
{
    bind(dataSet, field);
}

QToolButton *DBDateEdit::calendarButton() const
{
    // Matches only direct children whose default action is this one.
    for (QToolButton *button : findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (button->defaultAction() == calendarAction_)
            return button;
    return nullptr;
}

void DBDateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    // Alt+Down counts even with other modifiers held, while F4 counts only when pressed alone;
    // every other key goes to DBEdit.
    if (altDown || (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)) {
        showCalendar();
        event->accept();
        return;
    }
    DBEdit::keyPressEvent(event);
}

void DBDateEdit::setButtonIcon(const QIcon &icon) { calendarAction_->setIcon(icon); }

// The same mask for every date field, whatever mask the field declares.
QString DBDateEdit::delphiMask() const { return QString::fromLatin1(DateMask); }

void DBDateEdit::refresh()
{
    DBEdit::refresh();
    // The check leaves the action alone while it does not yet exist.
    if (calendarAction_)
        calendarAction_->setEnabled(link()->canModify());
}

void DBDateEdit::showCalendar()
{
    // Does nothing when the link reports that the field cannot be modified, which also covers a
    // shortcut pressed on a read-only field.
    if (!link()->canModify())
        return;
    if (!popup_) {
        // A Qt::Popup frame closes when the user clicks outside it; parenting it to the edit
        // deletes it together with the edit.
        popup_ = new QFrame(this, Qt::Popup);
        popup_->setObjectName(QStringLiteral("calendarPopup"));
        popup_->setFrameShape(QFrame::Box);
        auto *layout = new QVBoxLayout(popup_);
        layout->setContentsMargins(1, 1, 1, 1);
        calendar_ = new QCalendarWidget(popup_);
        calendar_->setObjectName(QStringLiteral("calendar"));
        calendar_->setGridVisible(true);
        // Month and weekday names in Portuguese whatever the system's locale.
        calendar_->setLocale(ProgramLocale());
        layout->addWidget(calendar_);
        connect(calendar_, &QCalendarWidget::clicked, this, &DBDateEdit::picked);
        connect(calendar_, &QCalendarWidget::activated, this, &DBDateEdit::picked);
    }
    const QDate current = link()->value().toDate();
    // A null or invalid field value opens the calendar on today's date.
    calendar_->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    popup_->adjustSize();
    // Drops down directly under the edit's left edge.
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

// Null while the popup is hidden or has never been built.
QCalendarWidget *DBDateEdit::calendar() const { return popup_ && popup_->isVisible() ? calendar_ : nullptr; }

void DBDateEdit::picked(const QDate &date)
{
    // Hides the popup first, then writes the date as a QDate; refresh makes the text show it.
    popup_->hide();
    link()->write(QVariant(date));
    refresh();
}
