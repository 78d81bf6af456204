#pragma once
// The frame every record window shares: the form on the left under its
// heading band, a panel of picture buttons on the right, each carrying its
// own action, and the required-field marks.
//
// The keys are the same in every record window: Enter and Ctrl+S run
// "btnSave", Ctrl+P "btnPrint", Ctrl+F the form's "btnSearch", Esc closes.
// Closing by Esc, the title bar or "btnClose" while the user's typing is
// not stored asks "Guardar as alterações?": Sim saves (a refused save keeps
// the window and the typing), Não drops the typing, Cancelar stays.
#include <QDialog>
#include <QList>

#include <functional>

class QAbstractButton;
class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

class RecordWindow : public QDialog {
    Q_OBJECT
public:
    // A panel button: its name is also the name of its picture; the
    // caption names it for assistive technology, the hint is its tool tip
    // and description; `action` runs on a click (none: the button does
    // nothing, as a disabled one).
    struct ButtonSpec {
        const char *name;
        const char *caption;
        const char *hint;
        std::function<void()> action;
        bool enabled = true;
    };

    QToolButton *button(const QString &name) const;
    // Whether a table object holds values the user typed in this window
    // that are not stored yet.
    bool hasUnsavedTyping() const;
    // Showing leaves no push button of the form the default one.
    void setVisible(bool visible) override;

protected:
    // objectName "fm…", caption, client size and the buttons of the panel.
    RecordWindow(const QString &objectName, const QString &caption, const QSize &clientSize,
                 const QList<ButtonSpec> &buttons, QWidget *parent);

    // The area left of the button panel, where the window lays out its form
    // (in a scroll area: on a small screen it scrolls).
    QWidget *formArea() const { return form_; }
    // A heading band ("Informações Gerais") at the given top of the form.
    QLabel *addHeading(const QString &text, int top);
    // A required mark "*" 5 pixels right of the edit, at its top.
    QLabel *addRequiredMark(QWidget *edit);

    // Takes the focus after every button (also when its action failed).
    virtual void focusAfterButton() {}

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Asks "Guardar as alterações?" when there is unsaved typing; true when
    // the window may close (saved, or the typing dropped).
    bool mayClose();
    void pressButton(const char *name);

    QWidget *form_;
    QScrollArea *scroll_;
    QFrame *panel_;
};
