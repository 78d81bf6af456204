#pragma once
// A member's reminders as a read-only grid: date, level, channel, amount,
// months and outcome ("enviado", "falhou: …", "impresso; pago em …"),
// newest first. The member form and the dues board show it.
#include <QTableWidget>

// "1.º aviso", "2.º aviso", "Último aviso".
QString ReminderLevelName(int level);

// A cell of the reminders' read-only grids (this one and the window's list).
QTableWidgetItem *ReminderCell(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

class ReminderHistoryGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit ReminderHistoryGrid(QWidget *parent = nullptr);

    // Reads and shows the member's reminders; 0 (or no register) empties it.
    void showMember(qint64 member);
    qint64 member() const { return member_; }
    // The texts of a row as shown, cell by cell.
    QStringList rowTexts(int row) const;

private:
    qint64 member_ = 0;
};
