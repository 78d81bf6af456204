/*
 * Forwards each WorkProgress change to a display made for it by the installed maker, and keeps
 * caption, text, maximum and value in the object itself so they read the same when there is no
 * display. Cancellation is asked of the display only while the work is cancellable, and once seen
 * it stays set. ProgressScript installs, for its lifetime, a maker of ScriptedDisplay objects that
 * record into the script and cancel once.
 */
#include "platform/prompt/progress.h"

namespace {
prompt::ProgressDisplayMaker displayMaker;
} // namespace

const char *WorkCancelled::what() const noexcept { return "Operação cancelada."; }

QString CancelledText() { return QStringLiteral("Operação cancelada; nada foi alterado."); }

WorkProgress::WorkProgress(const QString &caption, int maximum, bool cancellable)
    : caption_(caption), cancellable_(cancellable), maximum_(qMax(0, maximum))
{
    // The display is made only here, so a maker installed while work is running does not reach
    // that work.
    if (displayMaker)
        display_ = displayMaker(*this);
}

WorkProgress::~WorkProgress() = default;

void WorkProgress::setText(const QString &text)
{
    text_ = text;
    if (display_)
        display_->setText(text);
}

void WorkProgress::setMaximum(int maximum)
{
    maximum_ = qMax(0, maximum);
    // A lower maximum pulls the value down with it: a value of 7 under a new maximum of 5 becomes
    // 5.
    value_ = qMin(value_, maximum_);
    if (display_) {
        display_->setMaximum(maximum_);
        display_->setValue(value_);
    }
}

void WorkProgress::setValue(int value)
{
    value_ = maximum_ > 0 ? qBound(0, value, maximum_) : qMax(0, value);
    if (display_)
        display_->setValue(value_);
}

void WorkProgress::setCancellable(bool on)
{
    cancellable_ = on;
    if (display_)
        display_->setCancellable(on);
}

bool WorkProgress::cancelled()
{
    if (cancellable_ && !cancelled_ && display_)
        cancelled_ = display_->cancelRequested();
    return cancelled_;
}

void WorkProgress::checkCancelled()
{
    if (cancelled())
        throw WorkCancelled();
}

namespace prompt {

void SetProgressDisplayMaker(ProgressDisplayMaker maker) { displayMaker = std::move(maker); }

class ScriptedDisplay : public ProgressDisplay {
public:
    ScriptedDisplay(ProgressScript &script, const WorkProgress &work) : script_(script), work_(work)
    {
        script_.captions_ << work.caption();
    }
    void setText(const QString &text) override
    {
        // Empty texts and repeats of the last recorded text are not recorded.
        if (!text.isEmpty() && (script_.texts_.isEmpty() || script_.texts_.last() != text))
            script_.texts_ << text;
    }
    void setMaximum(int) override {}
    void setValue(int) override {}
    void setCancellable(bool) override {}
    bool cancelRequested() override
    {
        if (script_.cancelAt_ < 0 || !work_.cancellable() || work_.value() < script_.cancelAt_)
            return false;
        // Resetting to -1 makes the cancel fire once; any later work runs to its end.
        script_.cancelAt_ = -1;
        script_.cancelOffered_ = true;
        return true;
    }

private:
    ProgressScript &script_;
    const WorkProgress &work_;
};

ProgressScript::ProgressScript()
{
    SetProgressDisplayMaker(
        [this](const WorkProgress &work) { return std::make_unique<ScriptedDisplay>(*this, work); });
}

ProgressScript::~ProgressScript() { SetProgressDisplayMaker({}); }

} // namespace prompt
