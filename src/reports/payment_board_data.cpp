/*
 * Builds the rows of the payment board table RxQuadroContas for one activity and year, and keeps
 * that year, the activity's name and the last month shown for the report titles. FillPaymentBoard
 * freezes the board and the enrolments, empties the board, and reads all the dues at once through
 * ReadDues into cells per member. It then walks the enrolments in their order and appends one row
 * each. The three getters only return what the latest fill stored, so a title read before any fill
 * sees year 0, an empty name and month 12.
 */
#include "reports/payment_board_data.h"

#include "data/data_module.h"
#include "platform/dataset/connection.h"
#include "platform/dataset/dataset.h"

#include <QHash>
#include <QSqlQuery>

#include <array>

namespace {

// Set by each FillPaymentBoard call and read back by the getters below; they start as the values a
// title sees before the first fill.
int boardYear = 0;
int boardLastMonth = 12;
QString boardActivity;

// Index 0 is January. A monthly board fills all four members; an annual board sets only owed[0],
// so its other cells and both totals stay 0.
struct MemberCells {
    std::array<double, 12> owed{};
    std::array<double, 12> paid{};
    double totalOwed = 0, totalPaid = 0;
    bool annualSeen = false;
};

// The dues of the activity and year, by member, in one read.
QHash<qint64, MemberCells> ReadDues(PaymentBoardKind kind, const QVariant &activityId, int year, int lastMonth)
{
    QHash<qint64, MemberCells> cells;
    // Monthly boards skip the 'Anual' rows and annual boards read only those, so neither kind
    // mixes in the other kind's amounts.
    if (kind == PaymentBoardKind::Monthly) {
        QSqlQuery q = DM()->_db.exec(
            QStringLiteral("SELECT id_socio, total_pago, total_divida, mes_num FROM quotas_socios "
                           "WHERE id_modalidade=? AND ano=? AND mes<>'Anual' ORDER BY id"),
            {activityId, year});
        while (q.next()) {
            // operator[] inserts a zeroed entry on a member's first row, so later rows of the same
            // member add to it.
            MemberCells &c = cells[q.value(0).toLongLong()];
            const double paid = q.value(1).toDouble();
            const double owed = q.value(2).toDouble();
            const int month = q.value(3).toInt();
            // A month number this program never writes would have no cell;
            // leaving it out keeps the totals the sums of the cells shown.
            if (month < 1 || month > lastMonth)
                continue;
            // A joining fee shares the cells of its month with that
            // month's due: the cells add up, as the totals do.
            c.owed[month - 1] += owed;
            c.paid[month - 1] += paid;
            c.totalOwed += owed;
            c.totalPaid += paid;
        }
    } else {
        QSqlQuery q = DM()->_db.exec(QStringLiteral("SELECT id_socio, montante FROM quotas_socios "
                                                    "WHERE id_modalidade=? AND ano=? AND mes='Anual' ORDER BY id"),
                                     {activityId, year});
        // Rows come in id order, so when a member has several annual dues the one with the lowest
        // id is the one kept.
        while (q.next()) {
            MemberCells &c = cells[q.value(0).toLongLong()];
            if (!c.annualSeen) { // the first annual due of the member
                c.annualSeen = true;
                c.owed[0] = q.value(1).toDouble();
            }
        }
    }
    return cells;
}

} // namespace

int PaymentBoardYear() { return boardYear; }

QString PaymentBoardActivity() { return boardActivity; }

int PaymentBoardLastMonth() { return boardLastMonth; }

int FillPaymentBoard(PaymentBoardKind kind, ds::DataSet &enrolments, const QVariant &activityId, int year,
                     int lastMonth)
{
    boardYear = year;
    // Out-of-range months are clamped, e.g. 0 becomes 1 and 15 becomes 12; an annual board always
    // counts as whole-year, so its title never shows "(até …)".
    boardLastMonth = kind == PaymentBoardKind::Monthly ? qBound(1, lastMonth, 12) : 12;
    {
        QSqlQuery q = DM()->_db.exec(QStringLiteral("SELECT nome FROM modalidade WHERE id=?"), {activityId});
        // With no activity of that id the name is empty, and the title then leaves that part out.
        boardActivity = q.next() ? q.value(0).toString() : QString();
    }
    ds::DataSet &board = *DM()->RxQuadroContas;
    // Holds the controls of both tables off while rows are appended and re-enables them in reverse
    // order on every exit, including the early return and a thrown ds::DbError.
    struct Frozen {
        ds::DataSet &a, &b;
        Frozen(ds::DataSet &x, ds::DataSet &y) : a(x), b(y)
        {
            a.disableControls();
            b.disableControls();
        }
        ~Frozen()
        {
            b.enableControls();
            a.enableControls();
        }
    } frozen(board, enrolments);
    board.close(); // an in-memory table opens empty
    board.open();
    // The board stays open and empty here, so the reports print no rows rather than the rows of an
    // earlier fill.
    if (!enrolments.isActive())
        return 0;
    if (!enrolments.isEditing())
        enrolments.refresh();
    const QHash<qint64, MemberCells> dues = ReadDues(kind, activityId, year, boardLastMonth);
    // All-zero cells for an enrolled member with no dues, so that member's row shows 0 amounts
    // rather than being left out.
    const MemberCells none;
    for (int row = 0; row < enrolments.rowCount(); ++row) {
        const qint64 member = enrolments.value(row, QStringLiteral("id_socio")).toLongLong();
        const MemberCells &c = dues.contains(member) ? dues[member] : none;
        QVariantList values;
        // 28 values: the name, 24 month cells (owed then paid for each month) and the two totals
        // and the year, in the board's column order.
        values.reserve(28);
        values << enrolments.value(row, QStringLiteral("socio_nome")).toString().left(80);
        for (int m = 0; m < 12; ++m) {
            // With lastMonth 3, January to March get amounts and April to December get null
            // values, which print blank instead of 0.
            if (m < boardLastMonth)
                values << c.owed[m] << c.paid[m];
            else
                values << QVariant() << QVariant(); // a month after the board's last
        }
        values << c.totalOwed << c.totalPaid << year;
        board.appendRecord(values);
    }
    // Skipped while an enrolment is being edited, so the row under edit stays current.
    if (!enrolments.isEditing())
        enrolments.first();
    board.first();
    return board.rowCount();
}
