/*
 * Builds the shared record window: a fixed-size form in a scroll area on the left, and a column of
 * tool buttons on the right, each wired to its ButtonSpec action. Closing by Esc, the title bar or
 * btnClose passes through mayClose. mayClose looks at the FieldLink children for unsaved typing
 * and asks whether to save. Enter and the window keys reach panel buttons by name through
 * pressButton. After every button action the subclass's focusAfterButton runs.
 */
#include "ui/common/record_window.h"

#include "platform/accessible_combo.h"
#include "platform/dataset/dataset.h"
#include "platform/prompt/prompt.h"
#include "ui/common/field_link.h"
#include "ui/common/screen_fit.h"
#include "ui/common/window_keys.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

RecordWindow::RecordWindow(const QString &objectName, const QString &caption, const QSize &clientSize,
                           const QList<ButtonSpec> &buttons, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    NameComboBoxesByTheirLabels();
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(250, 250, 250));
    setPalette(pal);

    constexpr int panelWidth = 96;
    // The form keeps its size; where the screen is too small for it, it
    // scrolls, so its lower part stays within reach.
    form_ = new QWidget;
    // The panel's width comes off the client width. For example, a 700×500 client gives a 604×500
    // form beside the 96-pixel panel.
    form_->setFixedSize(clientSize.width() - panelWidth, clientSize.height());
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrForm"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of form_, which was created without a parent.
    scroll_->setWidget(form_);

    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("pnlButtons"));
    panel_->setFixedWidth(panelWidth);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(scroll_, 1);
    row->addWidget(panel_);
    panel_->setStyleSheet(QStringLiteral("#pnlButtons { background: rgb(224,232,245);"
                                         " border-left: 1px solid rgb(164,182,210); }"));
    auto *layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(8, 12, 8, 12);
    layout->setSpacing(6);
    for (const ButtonSpec &def : buttons) {
        auto *b = new QToolButton(panel_);
        b->setObjectName(QString::fromLatin1(def.name));
        b->setText(QString::fromUtf8(def.caption));
        b->setToolTip(QString::fromUtf8(def.hint));
        b->setAccessibleDescription(b->toolTip());
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(24, 24));
        b->setFixedSize(80, 52);
        b->setEnabled(def.enabled);
        b->setAutoRaise(true);
        std::function<void()> action = def.action;
        // Closing asks first about typing that is not stored.
        if (action && b->objectName() == QLatin1String("btnClose"))
            action = [this, close = std::move(action)]() {
                if (mayClose())
                    close();
            };
        connect(b, &QToolButton::clicked, this, [this, action = std::move(action)]() {
            // Whatever the action did, the focus goes back to the form.
            struct Refocus {
                RecordWindow *w;
                // The destructor runs when the lambda's scope ends, even when the action throws,
                // so the focus is restored on every path.
                ~Refocus() { w->focusAfterButton(); }
            } refocus{this};
            if (action)
                action();
        });
        layout->addWidget(b, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    // FitScrolled keeps the panel whole: the non-scrolling part is clientSize minus the form size,
    // so 96×0 plus its allowance.
    FitScrolled(*this, *scroll_, clientSize);

    WindowKeys keys;
    keys.save = [this]() { pressButton("btnSave"); };
    keys.print = [this]() { pressButton("btnPrint"); };
    keys.search = [this]() {
        // The search button lives in the form, not the panel. The first visible, enabled one found
        // is clicked; there may be none.
        for (QAbstractButton *search : form_->findChildren<QAbstractButton *>(QStringLiteral("btnSearch")))
            if (search->isVisible() && search->isEnabled()) {
                search->click();
                return;
            }
    };
    AddWindowKeys(this, keys);
}

void RecordWindow::pressButton(const char *name)
{
    QToolButton *b = button(QString::fromLatin1(name));
    // A missing or disabled button makes the key or Enter do nothing.
    if (b && b->isEnabled())
        b->click();
}

void RecordWindow::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is masked out so the keypad's Enter counts as a plain Enter. Any real
    // modifier passes the key on to QDialog.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_Escape) {
        // Esc is handled here, before QDialog's default, so the unsaved-typing question comes
        // first. If the user stays, the key is consumed.
        if (mayClose())
            reject();
        return;
    }
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Enter on a button presses it; anywhere else in the form it saves.
        if (auto *focused = qobject_cast<QAbstractButton *>(focusWidget())) {
            if (focused->isEnabled())
                focused->click();
            return;
        }
        if (button(QStringLiteral("btnSave"))) {
            pressButton("btnSave");
            return;
        }
    }
    // Enter with no btnSave, and all other keys, get QDialog's handling.
    QDialog::keyPressEvent(event);
}

void RecordWindow::closeEvent(QCloseEvent *event)
{
    // A hidden window closes without asking. A visible one cancels the close event when the user
    // chooses to stay.
    if (isVisible() && !mayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void RecordWindow::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // Showing makes a push button of the form the default one; none is:
    // Enter saves.
    if (visible)
        for (QPushButton *b : findChildren<QPushButton *>())
            if (b->isDefault())
                b->setDefault(false);
}

bool RecordWindow::hasUnsavedTyping() const
{
    for (FieldLink *link : findChildren<FieldLink *>())
        if (link->dataSet() && FieldLink::HoldsTyping(*link->dataSet()))
            return true;
    return false;
}

bool RecordWindow::mayClose()
{
    // A window without btnSave never asks, because there is no way to store the typing.
    if (!button(QStringLiteral("btnSave")) || !hasUnsavedTyping())
        return true;
    switch (
        ShowMessageDialog(QStringLiteral("Guardar as alterações?"), MsgKind::Confirmation, mbYes | mbNo | mbCancel)) {
    case mbYes:
        pressButton("btnSave");
        // The save may be refused, for example by failing a check. In that case the typing is
        // still held, false is returned, and the window stays open.
        return !hasUnsavedTyping();
    case mbNo:
        for (FieldLink *link : findChildren<FieldLink *>())
            if (link->dataSet() && FieldLink::HoldsTyping(*link->dataSet()))
                link->dataSet()->cancel();
        return true;
    default:
        return false;
    }
}

// findChild searches recursively, so this finds panel buttons by name; without such a button it
// returns null.
QToolButton *RecordWindow::button(const QString &name) const { return panel_->findChild<QToolButton *>(name); }

QLabel *RecordWindow::addHeading(const QString &text, int top)
{
    auto *band = new QLabel(text, form_);
    band->setObjectName(QStringLiteral("lblHeading"));
    // The band is inset 12 pixels from each side of the form.
    band->setGeometry(12, top, form_->width() - 24, 24);
    band->setStyleSheet(QStringLiteral("QLabel { background: rgb(195,218,249); border: 1px solid rgb(117,162,210);"
                                       " color: navy; font-weight: bold; padding-left: 6px; }"));
    return band;
}

QLabel *RecordWindow::addRequiredMark(QWidget *edit)
{
    auto *mark = new QLabel(QStringLiteral("*"), edit->parentWidget());
    mark->setToolTip(QStringLiteral("(*) Campos de preenchimento Obrigatório."));
    mark->setStyleSheet(QStringLiteral("color: rgb(205,0,0); font-weight: bold;"));
    mark->adjustSize();
    // right()+1 is the first pixel past the edit, and 5 more gives the gap. The mark shares the
    // edit's parent, so the edit's geometry is in the same coordinates.
    mark->move(edit->geometry().right() + 1 + 5, edit->geometry().top());
    return mark;
}
