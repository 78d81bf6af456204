#pragma once
// Long work tells how far it is through this seam, as questions go through
// prompt.h: the program installs its progress window at start; tests may
// install a script that records what is shown and cancels at a given step;
// with neither (tests, command-line tools) nothing is shown.
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

// What a display shows of one piece of long work.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // The line saying what the work is doing now.
    virtual void setText(const QString &text) = 0;
    // 0 shows a busy bar.
    virtual void setMaximum(int maximum) = 0;
    // Also lets the display repaint and answer the user.
    virtual void setValue(int value) = 0;
    // The user asked to stop ("Cancelar").
    virtual bool cancelRequested() = 0;
    // Whether "Cancelar" is offered (work past the point where it can be
    // undone no longer offers it).
    virtual void setCancellable(bool on) = 0;
};

// Thrown where work that can be undone sees it was cancelled; a WriteScope
// it passes through rolls back what the work wrote.
class WorkCancelled : public std::exception {
public:
    const char *what() const noexcept override;
};

// What the user is told after cancelled work: "Operação cancelada; nada foi
// alterado."
QString CancelledText();

// One piece of long work, shown while the object lives (when a display is
// installed): its caption, a text line, a maximum and a value. Work that can
// be undone is `cancellable`: its display then offers "Cancelar".
class WorkProgress {
public:
    WorkProgress(const QString &caption, int maximum, bool cancellable = false);
    ~WorkProgress();
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    QString caption() const { return caption_; }
    bool cancellable() const { return cancellable_; }
    QString text() const { return text_; }
    int maximum() const { return maximum_; }
    int value() const { return value_; }

    void setText(const QString &text);
    // 0 shows a busy bar.
    void setMaximum(int maximum);
    void setValue(int value);
    void step() { setValue(value_ + 1); }
    // From here on the work can (no longer) be undone.
    void setCancellable(bool on);
    // Whether the user asked to stop (always false for work that cannot be
    // undone).
    bool cancelled();
    // Throws WorkCancelled when the user asked to stop.
    void checkCancelled();

private:
    QString caption_;
    bool cancellable_;
    QString text_;
    int maximum_ = 0;
    int value_ = 0;
    bool cancelled_ = false;
    std::unique_ptr<ProgressDisplay> display_;
};

namespace prompt {

// Makes the display of each new piece of work; an empty function removes it.
using ProgressDisplayMaker = std::function<std::unique_ptr<ProgressDisplay>(const WorkProgress &)>;
void SetProgressDisplayMaker(ProgressDisplayMaker maker);

// A script for tests: records the captions and texts shown and, when told,
// cancels the work at a given value (the step about to be done).
class ProgressScript {
public:
    ProgressScript();
    ~ProgressScript();
    ProgressScript(const ProgressScript &) = delete;
    ProgressScript &operator=(const ProgressScript &) = delete;

    // Cancels the next cancellable work once its value reaches `value`.
    void cancelAt(int value) { cancelAt_ = value; }
    QStringList captions() const { return captions_; }
    QStringList texts() const { return texts_; }
    // Whether the work cancelled was offered "Cancelar".
    bool cancelOffered() const { return cancelOffered_; }

private:
    friend class ScriptedDisplay;
    int cancelAt_ = -1;
    QStringList captions_;
    QStringList texts_;
    bool cancelOffered_ = false;
};

} // namespace prompt
