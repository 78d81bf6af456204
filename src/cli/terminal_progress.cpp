/*
 * Builds the progress display that long command work reports to, as chosen once by
 * InstallTerminalProgress. When stderr is a terminal, each WorkProgress gets a TerminalBar that
 * redraws one line in place with ANSI codes. Otherwise it gets a NoDisplay that shows nothing.
 * Both answer cancelRequested from EndRequested, so a request to end reaches the work either way.
 */
#include "cli/terminal_progress.h"

#include "cli/command.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"

#include <QElapsedTimer>

#include <cstdio>

namespace cli {

namespace {

// One line redrawn in place: "Backup  [#########.........]  45 %  text".
class TerminalBar : public ProgressDisplay {
public:
    // Draws at once, so the caption shows even before any maximum or value is set.
    explicit TerminalBar(const QString &caption) : caption_(caption) { draw(true); }
    // Carriage return followed by erase-to-end-of-line wipes the bar, so whatever is printed next
    // starts on a clean line.
    ~TerminalBar() override
    {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    // Text and maximum changes redraw at once; only the frequent value changes are throttled.
    void setText(const QString &text) override
    {
        text_ = text;
        draw(true);
    }
    void setMaximum(int maximum) override
    {
        maximum_ = maximum;
        draw(true);
    }
    void setValue(int value) override
    {
        value_ = value;
        draw(false);
    }
    bool cancelRequested() override { return EndRequested(); }
    void setCancellable(bool) override {}

private:
    // With now false (only setValue), a redraw within 100 ms of the last one is skipped. The first
    // draw always happens because shown_ is not yet valid.
    void draw(bool now)
    {
        // A redraw ten times a second at most.
        if (!now && shown_.isValid() && shown_.elapsed() < 100)
            return;
        shown_.start();
        constexpr int Width = 30;
        QString bar;
        if (maximum_ > 0) {
            // The product is taken in 64 bits so that value_ * 100 cannot overflow int, and it is
            // clamped to 0..100. For example, value 45 of maximum 100 gives 45 %, and 45 * 30 /
            // 100 = 13 '#' followed by 17 '.'.
            const int percent = int(qBound(qint64(0), qint64(value_) * 100 / maximum_, qint64(100)));
            const int filled = percent * Width / 100;
            bar = QStringLiteral("[%1%2] %3 %").arg(QString(filled, QLatin1Char('#')),
                                                    QString(Width - filled, QLatin1Char('.')))
                      .arg(percent, 3);
        } else {
            // With no maximum the size of the work is unknown, so a spinner turns one step per
            // drawn frame instead.
            static const char spin[] = "|/-\\";
            bar = QStringLiteral("[%1]").arg(QLatin1Char(spin[(turn_++) % 4]));
        }
        // Newlines and runs of spaces in the text are collapsed, and the line is cut to 100
        // characters so that it stays on one terminal row.
        const QString line = QStringLiteral("%1 %2 %3").arg(caption_, bar, text_.simplified()).left(100);
        std::fprintf(stderr, "\r\033[K%s", line.toUtf8().constData());
        std::fflush(stderr);
    }

    QString caption_;
    QString text_;
    int maximum_ = 0;
    int value_ = 0;
    int turn_ = 0;
    // Time since the last drawn frame; invalid until the first draw.
    QElapsedTimer shown_;
};

// Without a terminal nothing is shown, but a request to end still stops
// work that can be undone.
class NoDisplay : public ProgressDisplay {
public:
    void setText(const QString &) override {}
    void setMaximum(int) override {}
    void setValue(int) override {}
    bool cancelRequested() override { return EndRequested(); }
    void setCancellable(bool) override {}
};

} // namespace

// Must run before any WorkProgress is made, because the maker chosen here is asked for a display
// for each new one.
void InstallTerminalProgress()
{
    if (CommandContext::onTerminal())
        prompt::SetProgressDisplayMaker(
            [](const WorkProgress &work) { return std::make_unique<TerminalBar>(work.caption()); });
    else
        prompt::SetProgressDisplayMaker([](const WorkProgress &) { return std::make_unique<NoDisplay>(); });
}

} // namespace cli
