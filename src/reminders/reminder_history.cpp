/*
 * Fills a read-only table with one member's reminder records, one row per record in the order
 * MemberReminders returns them. Each record's level, channel, cents and outcome become display
 * text. A member id of 0 or below, a missing or closed database, or an unreadable register leaves
 * the table empty.
 */
#include "reminders/reminder_history.h"

#include "data/data_module.h"
#include "data/reminder_register.h"
#include "domain/money.h"
#include "platform/dataset/format.h"
#include "platform/globals.h"
#include "ui/common/grid_helpers.h"

#include <QHeaderView>

namespace {

// The order must match the header labels set in the constructor; ColumnCount sizes the table.
enum Column { ColDate, ColLevel, ColChannel, ColAmount, ColMonths, ColOutcome, ColumnCount };


} // namespace

QString ReminderLevelName(int level)
{
    // Any level other than 2 or 3, including 0 or values out of range, shows as the first
    // reminder.
    switch (level) {
    case 2:
        return QStringLiteral("2.º aviso");
    case 3:
        return QStringLiteral("Último aviso");
    default:
        return QStringLiteral("1.º aviso");
    }
}

ReminderHistoryGrid::ReminderHistoryGrid(QWidget *parent) : QTableWidget(0, ColumnCount, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Nível"), QStringLiteral("Envio"),
                               QStringLiteral("Montante"), QStringLiteral("Meses"), QStringLiteral("Resultado")});
    MakeRowList(*this);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(false);
    // Five widths, one for each column before ColOutcome; the outcome column stretches to fill
    // what is left.
    const int widths[] = {80, 90, 60, 80, 150};
    for (int c = 0; c < ColOutcome; ++c)
        setColumnWidth(c, widths[c]);
}

void ReminderHistoryGrid::showMember(qint64 member)
{
    // The id is stored and the rows cleared before any check, so an invalid id or a closed
    // database still leaves an empty grid that reports that id.
    member_ = member;
    setRowCount(0);
    TDMDB *dm = DM();
    if (member <= 0 || !dm || !dm->_db.isOpen())
        return;
    QList<ReminderRecord> records;
    try {
        records = MemberReminders(*dm, member);
    } catch (const ds::DbError &e) {
        // The history is only shown: an unreadable one stays empty.
        SetLastError(QStringLiteral("ReminderHistoryGrid.showMember"), e.message());
        return;
    }
    setRowCount(int(records.size()));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (int row = 0; row < records.size(); ++row) {
        const ReminderRecord &r = records[row];
        setItem(row, ColDate, ReminderCell(DateText(r.date)));
        setItem(row, ColLevel, ReminderCell(ReminderLevelName(r.level)));
        setItem(row, ColChannel,
                ReminderCell(r.channel == QLatin1String(ChannelEmail) ? QStringLiteral("e-mail") : QStringLiteral("carta")));
        setItem(row, ColAmount, ReminderCell(EuroText(FromCents(r.owedCents)), right));
        // An empty monthsText falls back to the month count, so 3 shows as "3"; the tooltip shows
        // in full a list the column cuts short.
        auto *months = ReminderCell(r.monthsText.isEmpty() ? QString::number(r.months) : r.monthsText);
        months->setToolTip(months->text());
        setItem(row, ColMonths, months);
        auto *outcome = ReminderCell(ReminderOutcomeText(r));
        outcome->setToolTip(outcome->text());
        setItem(row, ColOutcome, outcome);
    }
}

QStringList ReminderHistoryGrid::rowTexts(int row) const
{
    QStringList texts;
    for (int c = 0; c < columnCount(); ++c)
        texts << (item(row, c) ? item(row, c)->text() : QString());
    return texts;
}

QTableWidgetItem *ReminderCell(const QString &text, Qt::Alignment align)
{
    auto *item = new QTableWidgetItem(text);
    // Without ItemIsEditable the cell can be selected but not edited.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(align);
    return item;
}
