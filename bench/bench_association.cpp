// Timings of a synthetic association in a temporary installation, at the
// sizes a real club reaches: 5,000 and 20,000 members, each in the general
// activity and one other, 12 monthly dues a year for two years on both
// enrolments (48 dues a member). Each figure of the program is printed next
// to a raw baseline measured in the same run on the same server - the plain
// SQL or tool doing the same work - and their ratio. Asserts nothing.
#include "app/instance_lock.h"
#include "app/server_switch.h"
#include "app/splash_window.h"
#include "app/startup.h"
#include "app/window_classes.h"
#include "data/data_module.h"
#include "data/dues_creation.h"
#include "data/enrolment_bulk.h"
#include "data/register_check.h"
#include "data/reminder_register.h"
#include "data/sepa_collections.h"
#include "domain/identity.h"
#include "domain/sepa_rules.h"
#include "forms/dues/dues_board.h"
#include "forms/dues/dues_list_window.h"
#include "forms/members/list_window.h"
#include "maintenance/backup.h"
#include "maintenance/csv_transfer.h"
#include "mail/mail_delivery.h"
#include "mail/mail_message.h"
#include "maintenance/spreadsheet_transfer.h"
#include "platform/globals.h"
#include "platform/process/process.h"
#include "platform/prompt/prompt.h"
#include "platform/report/report_preview.h"
#include "platform/server/server_account.h"
#include "platform/server/server_paths.h"
#include "receipts/receipt_issue.h"
#include "reminders/reminder_run.h"
#include "reminders/statement.h"
#include "reports/layout_report.h"
#include "reports/payment_board_data.h"
#include "reports/report_catalog.h"
#include "support/smtps_test_server.h"
#include "support/test_installation.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/message_radio.h"
#include "ui/common/window_registry.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int OtherActivities = 8;

void fill(ds::Connection &db, int members)
{
    const int year = QDate::currentDate().year();
    // The bench's program enters as the default account: no first-start
    // question about its password.
    db.exec("UPDATE utilizadores SET mudar_password = 0");
    db.exec("INSERT INTO associacao (nome) VALUES ('Clube de Ensaio')");
    db.exec("INSERT INTO modalidade (id_assoc, nome, nome_responsavel) VALUES (1, 'MODALIDADE GERAL', 'DESCONHECIDO')");
    for (int a = 1; a <= OtherActivities; ++a)
        db.exec(QString("INSERT INTO modalidade (id_assoc, nome) VALUES (1, 'Modalidade %1')").arg(a));
    db.exec("START TRANSACTION");
    QStringList memberRows, enrolments, dues;
    auto flush = [&db](QStringList &rows, const QString &head) {
        if (rows.isEmpty())
            return;
        db.exec(head + rows.join(','));
        rows.clear();
    };
    const QString duesHead = "INSERT INTO quotas_socios (id_assoc, id_modalidade, id_socio, id_pagamento_tipo, "
                             "id_pagamento_opcao, ano, mes, mes_num, montante, total_pago, total_divida, desconto, "
                             "total_total, data_pagamento, enabled) VALUES ";
    for (int s = 1; s <= members; ++s) {
        memberRows << QString("('%1', 'Sócio número %1', 0, 0)").arg(s);
        const int other = 2 + s % OtherActivities;
        for (int activity : {1, other}) {
            enrolments << QString("(1, %1, %2, '2020-01-01', 0, 0, 0)").arg(activity).arg(s);
            for (int y : {year - 1, year})
                for (int m = 1; m <= 12; ++m) {
                    const bool paid = (s + m) % 3 != 0;
                    dues << QString("(1, %1, %2, 0, 0, %3, 'Mes', %4, 10, %5, %6, 0, 10, %7, %8)")
                                .arg(activity)
                                .arg(s)
                                .arg(y)
                                .arg(m)
                                .arg(paid ? 10 : 0)
                                .arg(paid ? 0 : 10)
                                .arg(paid ? QString("'%1-%2-01'").arg(y).arg(m) : QString("NULL"))
                                .arg(paid ? 1 : 0);
                }
        }
        if (dues.size() >= 4800)
            flush(dues, duesHead);
    }
    flush(memberRows, "INSERT INTO socio (codigo_interno, nome, divida, enabled) VALUES ");
    flush(enrolments, "INSERT INTO modalidade_socio (id_assoc, id_modalidade, id_socio, data_adesao, promocao, "
                      "divida, total_pago) VALUES ");
    flush(dues, duesHead);
    db.exec("COMMIT");
    // A database in use has current index statistics (the exit optimises
    // every table); a bulk load has to ask for them.
    db.exec("ANALYZE TABLE socio, modalidade_socio, quotas_socios");
}

// The plain set-based statements that recompute every stored debt.
void rawRecalculation(ds::Connection &db)
{
    db.exec("UPDATE modalidade_socio ms LEFT JOIN (SELECT id_modalidade, id_socio, SUM(total_divida) AS d, "
            "SUM(total_pago) AS p FROM quotas_socios WHERE " +
            FallenDueCondition() +
            " GROUP BY id_modalidade, id_socio) q ON q.id_modalidade=ms.id_modalidade AND q.id_socio=ms.id_socio "
            "SET ms.divida=COALESCE(q.d,0), ms.total_pago=COALESCE(q.p,0)");
    db.exec("UPDATE socio s LEFT JOIN (SELECT id_socio, SUM(divida) AS d FROM modalidade_socio WHERE id_assoc=1 "
            "GROUP BY id_socio) m ON m.id_socio=s.id SET s.divida=COALESCE(m.d,0)");
}

// The plain statements of the register check, every row read: the
// enrolments' sums of their dues, then each kind of finding.
void rawCheck(ds::Connection &db)
{
    const auto readAll = [&db](const QString &sql) {
        QSqlQuery q = db.exec(sql);
        while (q.next()) {
        }
    };
    db.exec("DROP TEMPORARY TABLE IF EXISTS raw_check");
    db.exec("CREATE TEMPORARY TABLE raw_check (PRIMARY KEY (id)) AS SELECT ms.id, ms.id_assoc, ms.id_socio, "
            "ms.divida AS sd, ms.total_pago AS sp, COALESCE(q.d,0) AS divida, COALESCE(q.p,0) AS total_pago FROM "
            "modalidade_socio ms LEFT JOIN (SELECT id_modalidade, id_socio, ROUND(SUM(total_divida), 2) AS d, "
            "ROUND(SUM(total_pago), 2) AS p FROM quotas_socios WHERE " +
            FallenDueCondition() +
            " GROUP BY id_modalidade, id_socio) q ON q.id_modalidade=ms.id_modalidade AND q.id_socio=ms.id_socio");
    readAll("SELECT s.id, s.divida, COALESCE(m.d,0) FROM socio s LEFT JOIN (SELECT id_socio, ROUND(SUM(divida), 2) "
            "AS d FROM raw_check WHERE id_assoc=1 GROUP BY id_socio) m ON m.id_socio=s.id WHERE NOT (s.divida <=> "
            "COALESCE(m.d,0))");
    readAll("SELECT id FROM raw_check WHERE NOT (sd <=> divida) OR NOT (sp <=> total_pago)");
    readAll("SELECT q.id_socio, q.id_modalidade, COUNT(*) FROM quotas_socios q LEFT JOIN modalidade_socio ms ON "
            "ms.id_modalidade=q.id_modalidade AND ms.id_socio=q.id_socio WHERE ms.id IS NULL GROUP BY q.id_socio, "
            "q.id_modalidade");
    readAll("SELECT ms.id FROM modalidade_socio ms LEFT JOIN socio s ON s.id=ms.id_socio WHERE s.id IS NULL");
    readAll(
        "SELECT id_socio, id_modalidade FROM modalidade_socio GROUP BY id_socio, id_modalidade HAVING COUNT(*) > 1");
    readAll("SELECT d.id FROM recibo_details d LEFT JOIN quotas_socios q ON q.id=d.id_quota WHERE q.id IS NULL");
    db.exec("DROP TEMPORARY TABLE raw_check");
}

// The command `verificar`: the check and each finding's line.
void check(TDMDB &dm)
{
    for (const RegisterFinding &f : CheckRegister(dm._db, dm.CurrentAssociationId()))
        FindingText(f);
}

qint64 timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.elapsed();
}

void report(const QString &what, qint64 ms, qint64 baseline = -1)
{
    if (baseline < 0)
        std::printf("  %-52s %7lld ms\n", qPrintable(what), static_cast<long long>(ms));
    else
        std::printf("  %-52s %7lld ms   raw %6lld ms   ratio %5.2f\n", qPrintable(what), static_cast<long long>(ms),
                    static_cast<long long>(baseline), baseline > 0 ? double(ms) / double(baseline) : 0.0);
}

// A bare server start: the server program started, a connection opened as
// soon as it answers.
qint64 bareServerStart()
{
    return timed([] {
        proc::StartDetached(ServerProgramPath(), ServerArguments());
        ds::Connection db("bench-bare");
        ds::ConnectionParams params;
        params.socket = PrivateServerEndpoint().socket;
        params.user = PrivateServerAccount().user;
        params.password = PrivateServerAccount().password;
        db.setParams(params);
        for (int i = 0; i < 2000 && !db.isOpen(); ++i) {
            try {
                db.open();
            } catch (const ds::DbError &) {
                QThread::msleep(5);
            }
        }
        db.close();
    });
}

// Start-up as the program does it, to the main window shown; the data
// module and window are left for the caller.
qint64 programStart(std::unique_ptr<TDMDB> &dm, std::unique_ptr<TfmMain> &main)
{
    return timed([&] {
        dm = std::make_unique<TDMDB>();
        TfmSplash splash;
        if (!StartUp(*dm, splash).run())
            std::fprintf(stderr, "start-up failed: %s\n", qPrintable(LastErrorDetail));
        main = std::make_unique<TfmMain>(*dm);
        main->show();
        QApplication::processEvents();
    });
}

void programEnd(std::unique_ptr<TDMDB> &dm, std::unique_ptr<TfmMain> &main)
{
    main.reset();
    dm->Shutdown();
    SwitchDatabaseServer(dm->_db, false);
    dm.reset();
}

// Time to read a statement's whole result, as a grid's source would.
qint64 rawRead(ds::Connection &db, const QString &sql)
{
    return timed([&] {
        QSqlQuery q = db.exec(sql);
        while (q.next()) {
        }
    });
}

// The member register at this size: its list, a search and its clearing, a
// sort by a title click, the member form on a found member, and "Mover
// Todos" of the enrolment window into a new activity.
void memberRegister(TDMDB &dm, TfmMain &main, int members)
{
    ds::Connection &db = dm._db;
    const QString all = "SELECT * FROM socio";
    report("member list opened (tab page, grid filled)",
           timed([&] { main.openWindow("TfmListaSocios", false); QApplication::processEvents(); }),
           rawRead(db, all));
    auto *list = qobject_cast<ListWindow *>(main.windowInSlot("TfmListaSocios"));
    if (!list)
        return;
    const QString prefix = QString("Sócio número %1").arg(members / 10);
    list->searchOptions()->setCurrentText("Nome");
    list->searchEdit()->setText(prefix);
    report("member list: search under \"Nome\"", timed([&] { list->search(); QApplication::processEvents(); }),
           rawRead(db, "SELECT * FROM socio WHERE nome LIKE '" + prefix + "%'"));
    list->searchEdit()->clear();
    report("member list: search cleared", timed([&] { list->search(); QApplication::processEvents(); }),
           rawRead(db, all));
    report("member list: sort by the \"Nome Sócio\" title",
           timed([&] { SortGridByColumn(list->grid(), 3); QApplication::processEvents(); }),
           rawRead(db, "SELECT * FROM socio ORDER BY nome"));
    list->searchEdit()->setText(prefix);
    list->search();
    prompt::SetDialogRunner([](QDialog &d) {
        d.show();
        QApplication::processEvents();
        return int(QDialog::Rejected);
    });
    const qint64 memberId = dm.ztSocio->value("id").toLongLong();
    report("member form opened on a found member", timed([&] { list->runTool(3); }),
           rawRead(db, QString("SELECT * FROM socio WHERE id=%1").arg(memberId)) +
               rawRead(db, QString("SELECT * FROM modalidade_socio WHERE id_socio=%1").arg(memberId)) +
               rawRead(db, QString("SELECT * FROM socio_familiares WHERE id_socio=%1 OR id_agregado=%1").arg(memberId)));
    prompt::SetDialogRunner({});
    list->searchEdit()->clear();
    list->search();

    db.exec("INSERT INTO modalidade (id_assoc, nome) VALUES (1, 'Ensaio em massa'), (1, 'Ensaio SQL')");
    auto activityId = [&db](const char *name) {
        QSqlQuery q = db.exec(QString("SELECT id FROM modalidade WHERE nome='%1'").arg(name));
        return q.next() ? q.value(0).toLongLong() : 0;
    };
    const qint64 viaProgram = activityId("Ensaio em massa"), viaSql = activityId("Ensaio SQL");
    const qint64 raw = timed([&] {
        db.exec("START TRANSACTION");
        db.exec(QString("INSERT INTO modalidade_socio (id_assoc, id_modalidade, id_socio, data_adesao, promocao, "
                        "divida, total_pago) SELECT 1, %1, s.id, NOW(), 0, 0, 0 FROM socio s")
                    .arg(viaSql));
        db.exec("COMMIT");
    });
    report(QString("\"Mover Todos\": %1 members into one activity").arg(members),
           timed([&] { dm.RunInTransaction([&] { EnrolAllMembers(dm, 1, viaProgram); }, QString()); }), raw);
}

// "Criar Quotas para todos" for a year no enrolment has yet, monthly, on
// the activity "Modalidade 1": the rows in one transaction and the debts
// recomputed once, against a plain INSERT ... SELECT of the same twelve
// months for the same enrolments (another year) and the raw recomputation.
// "Criar Quotas para todos": a monthly year for an activity of up to
// 10,000 enrolments (debts recomputed once), against the plain INSERT …
// SELECT of the same rows for a twin activity and the raw debt statements.
void duesCreation(TDMDB &dm, int members)
{
    ds::Connection &db = dm._db;
    const int enrolled = std::min(members, 10000);
    db.exec("INSERT INTO modalidade (id_assoc, nome) VALUES (1, 'Quotas em massa'), (1, 'Quotas SQL')");
    auto activityId = [&db](const char *name) {
        QSqlQuery q = db.exec(QString("SELECT id FROM modalidade WHERE nome='%1'").arg(name));
        return q.next() ? q.value(0).toLongLong() : 0;
    };
    const qint64 viaProgram = activityId("Quotas em massa"), viaSql = activityId("Quotas SQL");
    for (qint64 activity : {viaProgram, viaSql})
        db.exec(QString("INSERT INTO modalidade_socio (id_assoc, id_modalidade, id_socio, data_adesao, promocao, "
                        "divida, total_pago) SELECT 1, %1, id, '2020-01-01', 0, 0, 0 FROM socio WHERE id <= %2")
                    .arg(activity)
                    .arg(enrolled));
    const int year = QDate::currentDate().year();
    int rows = 0;
    const qint64 program = timed([&] {
        rows = CreateDuesForActivity(dm, 1, viaProgram, {year, 10, DueKind::Monthly, DueSplit::SameEachMonth});
    });
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QString("SELECT %1 AS n, 'M%1' AS mes").arg(m);
    qint64 rawInsert = 0;
    const qint64 raw = timed([&] {
        rawInsert = timed([&] {
            db.exec("START TRANSACTION");
            db.exec(QString("INSERT INTO quotas_socios (id_assoc, id_modalidade, id_socio, id_pagamento_tipo, "
                            "id_pagamento_opcao, ano, mes, mes_num, montante, total_pago, total_divida, desconto, "
                            "total_total, data_pagamento, enabled) SELECT e.id_assoc, e.id_modalidade, e.id_socio, "
                            "0, 0, %1, m.mes, m.n, 10, 0, 10, 0, 10, NULL, 0 FROM modalidade_socio e CROSS JOIN (%2) "
                            "m WHERE e.id_assoc=1 AND e.id_modalidade=%3 ORDER BY e.id, m.n")
                        .arg(year)
                        .arg(months.join(" UNION ALL "))
                        .arg(viaSql));
            db.exec("COMMIT");
        });
        rawRecalculation(db);
    });
    report(QString("\"Criar Quotas para todos\": %1 enrolments, %2 rows").arg(enrolled).arg(rows), program, raw);
    report("  of which the raw INSERT alone", rawInsert);
}

// The dues list at this size (opened, then its two filters), and one
// payment clicked on the dues board, end to end.
void duesWindows(TDMDB &dm, TfmMain &main)
{
    ds::Connection &db = dm._db;
    report("dues list opened", timed([&] { main.openWindow("TfmListaDeQuotas", false); QApplication::processEvents(); }),
           rawRead(db, "SELECT * FROM socio"));
    auto *list = qobject_cast<TfmListaDeQuotas *>(main.windowInSlot("TfmListaDeQuotas"));
    if (list) {
        report("dues list: \"Em Falta\"", timed([&] { list->runButton(2); QApplication::processEvents(); }),
               rawRead(db, "SELECT * FROM socio WHERE divida<>0"));
        report("dues list: \"Pago\"", timed([&] { list->runButton(1); QApplication::processEvents(); }),
               rawRead(db, "SELECT * FROM socio WHERE divida=0"));
    }
    main.closeActivePage();

    main.openWindow("TfmQuadroPag", false);
    auto *board = main.findChild<TfmQuadroPagDetails *>();
    if (!board)
        return;
    dm.ztModalidade_Socio->locate("id_socio", 5);
    board->selectYear(QDate::currentDate().year());
    ds::DataSet &dues = *dm.ztQuotasSocios;
    for (dues.first(); !dues.eof() && dues.value("enabled").toInt() == 1; dues.next()) {
    }
    const qint64 id = dues.value("id").toLongLong();
    const int activity = dues.value("id_modalidade").toInt();
    prompt::SetDialogRunner([](QDialog &d) {
        if (auto *radio = qobject_cast<TfmMessageRadio *>(&d)) {
            radio->show();
            radio->choose();
        } else {
            d.accept();
        }
        return d.result();
    });
    const qint64 click = timed([&] { board->togglePayment(); });
    prompt::SetDialogRunner({});
    const qint64 raw = timed([&] {
        dm._db.exec(QString("UPDATE quotas_socios SET total_pago=total_total, total_divida=0, enabled=1, "
                            "data_pagamento=CURDATE() WHERE id=%1")
                        .arg(id));
        dm._db.exec(QString("UPDATE modalidade_socio ms JOIN (SELECT SUM(total_divida) AS d, SUM(total_pago) AS p "
                            "FROM quotas_socios WHERE id_modalidade=%1 AND id_socio=5 AND %2) q "
                            "SET ms.divida=COALESCE(q.d,0), ms.total_pago=COALESCE(q.p,0) "
                            "WHERE ms.id_modalidade=%1 AND ms.id_socio=5")
                        .arg(activity)
                        .arg(FallenDueCondition()));
        dm._db.exec("UPDATE socio SET divida=COALESCE((SELECT SUM(divida) FROM modalidade_socio WHERE id_socio=5),0) "
                    "WHERE id=5");
    });
    report("one payment clicked on the dues board", click, raw);
    main.closeActivePage();
}

// The process's peak and current resident memory in kB (VmHWM, VmRSS).
struct Memory {
    long peak = -1, current = -1;
};

Memory ReadMemory()
{
    Memory m;
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts[0] == "VmHWM:")
            m.peak = parts[1].toLong();
        else if (parts.size() >= 2 && parts[0] == "VmRSS:")
            m.current = parts[1].toLong();
    }
    return m;
}

void reportMemory(const QString &when, const Memory &m)
{
    std::printf("    memory %-44s peak %7ld kB   current %7ld kB\n", qPrintable(when), m.peak, m.current);
}

// Every member sheet (TfmQRFichaSocio given all members, as "Ficha de Sócio
// (Lista)" prints it) counted for "n / N" and written to one PDF through the
// preview's "Guardar PDF" function: members 1 to 5,000 at every size. The
// peak is reset first where the system allows it, so "peak after" is the
// rendering's own.
void memberSheetsPdf(TDMDB &dm, const QString &folder)
{
    ds::DataSet &members = *dm.ztSocio;
    members.setFilter("id <= 5000"); // also replaces a filter a list left behind
    members.setFiltered(true);
    const int sheets = members.rowCount();
    std::unique_ptr<ReportWindow> created(CreateReportOfClass("TfmQRFichaSocio", nullptr));
    auto *sheet = qobject_cast<LayoutReport *>(created.get());
    if (!sheet)
        return;
    sheet->setData(&members);
    const QString path = folder + "/fichas.pdf";
    prompt::SetSaveFileChooser([&path](const FileChoice &) { return path; });
    reportMemory("before the member sheets", ReadMemory());
    bool peakReset = false;
    {
        QFile reset("/proc/self/clear_refs");
        peakReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    }
    if (peakReset)
        reportMemory("peak reset to the current", ReadMemory());
    int pages = 0;
    const qint64 count = timed([&] { pages = sheet->preparePages(); });
    sheet->setPageCountText(" / " + QString::number(pages));
    QString written;
    const qint64 pdf = timed([&] { written = report::SaveAsPdf(sheet->layout()); });
    reportMemory("after the member sheets", ReadMemory());
    prompt::SetSaveFileChooser({});
    report(QString("%1 member sheets: page count (%2 pages)").arg(sheets).arg(pages), count);
    report(QString("%1 member sheets written to one PDF (%2 MB)")
               .arg(sheets)
               .arg(QFileInfo(written).size() / 1048576.0, 0, 'f', 1),
           pdf);
    if (written.isEmpty())
        std::fprintf(stderr, "the member sheets' PDF was not written\n");
    members.setFilter(QString());
    members.setFiltered(false);
}

// Reminder letters to members 1 to 500 and then 1 to 5,000, each run one
// PDF laid out and painted a member at a time: the time, the pages and the
// memory before and after each (the peak reset first where the system
// allows it), so the two peaks show the memory does not grow with the
// number of letters.
void reminderLettersPdf(TDMDB &dm, const QString &folder)
{
    QList<qint64> all;
    QSqlQuery q = dm._db.exec("SELECT id FROM socio WHERE id <= 5000 ORDER BY nome, id");
    while (q.next())
        all << q.value(0).toLongLong();
    for (const int letters : {500, 5000}) {
        const QList<qint64> members = all.mid(0, letters);
        const QString path = folder + QString("/cartas_%1.pdf").arg(letters);
        reportMemory(QString("before %1 letters").arg(members.size()), ReadMemory());
        {
            QFile reset("/proc/self/clear_refs");
            if (reset.open(QIODevice::WriteOnly) && reset.write("5") == 1)
                reportMemory("peak reset to the current", ReadMemory());
        }
        QString error;
        bool written = false;
        const qint64 ms = timed([&] { written = WriteLettersPdf(dm, members, 1, path, nullptr, &error); });
        reportMemory(QString("after %1 letters").arg(members.size()), ReadMemory());
        QProcess info;
        info.start("pdfinfo", {path});
        info.waitForFinished(60000);
        const QString pages = QString::fromUtf8(info.readAllStandardOutput())
                                  .section(QRegularExpression("Pages:\\s+"), 1)
                                  .section('\n', 0, 0);
        report(QString("letters PDF of %1 members (%2 pages, %3 MB)")
                   .arg(members.size())
                   .arg(pages)
                   .arg(QFileInfo(path).size() / 1048576.0, 0, 'f', 1),
               ms);
        if (!written)
            std::fprintf(stderr, "the letters' PDF was not written: %s\n", qPrintable(error));
        QFile::remove(path);
    }
}

// The monthly payment board of the general activity (every member
// enrolled) for this year: the in-memory table filled, then counted and
// written to a PDF, against reading the same dues by plain SQL.
void paymentBoardPdf(TDMDB &dm, const QString &folder)
{
    if (!dm.ztModalidade->locate("nome", QString::fromLatin1(TDMDB::GeneralActivity)))
        return;
    const QVariant activity = dm.ztModalidade->value("id");
    const int year = QDate::currentDate().year();
    int rows = 0;
    const qint64 fill = timed([&] {
        rows = FillPaymentBoard(PaymentBoardKind::Monthly, *dm.ztModalidade_Socio, activity, year);
    });
    const qint64 raw = rawRead(dm._db, QString("SELECT id_socio, mes_num, total_divida, total_pago FROM quotas_socios "
                                               "WHERE id_modalidade=%1 AND ano=%2 ORDER BY id")
                                           .arg(activity.toLongLong())
                                           .arg(year));
    report(QString("monthly payment board: %1 members filled").arg(rows), fill, raw);
    std::unique_ptr<ReportWindow> created(CreateReportOfClass("TfmQRQuadroPagamentoQuotas", nullptr));
    auto *board = qobject_cast<LayoutReport *>(created.get());
    if (!board)
        return;
    board->setData(dm.RxQuadroContas);
    const QString path = folder + "/quadro.pdf";
    prompt::SetSaveFileChooser([&path](const FileChoice &) { return path; });
    int pages = 0;
    QString written;
    const qint64 pdf = timed([&] {
        pages = board->preparePages();
        board->setPageCountText(" / " + QString::number(pages));
        written = report::SaveAsPdf(board->layout());
    });
    prompt::SetSaveFileChooser({});
    report(QString("monthly payment board: %1 pages counted and written to a PDF").arg(pages), pdf);
    if (written.isEmpty())
        std::fprintf(stderr, "the payment board's PDF was not written\n");
}

// The report `relatorio quadro-pagamentos` makes, for the general activity
// and this year.
struct CatalogBoard {
    qint64 activity = 0;
    int year = 0;
    qint64 ms = 0; // made inside the program
};

// The same monthly board made inside the program through the report
// catalog: its own positioning and fill, the PDF written as the command
// writes it. The command's figure is measured against it.
CatalogBoard catalogBoardPdf(TDMDB &dm, const QString &folder)
{
    CatalogBoard board;
    board.activity = dm.GeneralActivityId();
    board.year = QDate::currentDate().year();
    const reports::CatalogReport *entry = reports::FindCatalogReport("quadro-pagamentos");
    if (!entry || board.activity == 0)
        return board;
    reports::ReportChoices choices;
    choices.activity = board.activity;
    choices.year = board.year;
    bool written = false;
    board.ms = timed([&] {
        report::Layout layout = entry->build(dm, choices);
        written = reports::RenderReportPdf(layout, folder + "/catalogo.pdf");
    });
    if (!written)
        std::fprintf(stderr, "the catalog's board was not written\n");
    report("catalog: monthly payment board, filled and written to a PDF", board.ms);
    return board;
}

// One receipt issued end to end for one paid due of member 7 (the stored
// receipt, its text, the issue dialog closed at once), against the plain
// INSERT and UPDATE of recibo_header the issue makes, in one transaction.
void receiptIssue(TDMDB &dm)
{
    dm.ztModalidade->locate("nome", "MODALIDADE GERAL");
    dm.ztModalidade_Socio->locate("id_socio", 7);
    ds::DataSet &dues = *dm.ztQuotasSocios;
    for (dues.first(); !dues.eof() && dues.value("enabled").toInt() != 1; dues.next()) {
    }
    const qint64 due = dues.value("id").toLongLong();
    prompt::SetDialogRunner([](QDialog &) { return int(QDialog::Accepted); });
    ReceiptIssue result = ReceiptIssue::Failed;
    const qint64 issue = timed([&] { result = ImprimirRecibo({due}); });
    prompt::SetDialogRunner({});
    if (result != ReceiptIssue::Issued)
        std::fprintf(stderr, "the receipt was not issued (%d)\n", int(result));
    const QString text = QString("Recebemos de V.Ex.a: SÓCIO NÚMERO 7, NIF \r\nA importância de: Dez Euros (10,00 €)")
                             .repeated(4);
    const qint64 raw = timed([&] {
        ds::Connection &db = dm._db;
        db.exec("START TRANSACTION");
        db.exec("INSERT INTO recibo_header (id_assoc, id_socio, nome_socio, data_emisao, montante, total_desconto, "
                "total_total, montante_extenso, ano, mes, dia, enabled) VALUES (1, 7, 'Sócio número 7', CURDATE(), "
                "0, 0, 0, '', YEAR(CURDATE()), MONTH(CURDATE()), DAY(CURDATE()), 0)");
        db.exec("UPDATE recibo_header SET montante=?, total_desconto=?, total_total=?, montante_extenso=? "
                "WHERE id=LAST_INSERT_ID()",
                {10.0, 0.0, 10.0, text});
        db.exec("COMMIT");
    });
    report("one receipt issued (ImprimirRecibo, dialog closed)", issue, raw);
}

// The database's client tool with the program's server settings, in
// `folder`; the raw baselines of the maintenance figures.
qint64 timedClient(const QString &folder, const QString &command)
{
    QProcess shell;
    // The account and its password come from the option file, as for any
    // script of the folder's owner.
    shell.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    shell.setWorkingDirectory(folder);
    return timed([&] {
        shell.start("bash", {"-c", command.arg(ServerToolsDir() + "mysql", ServerIniPath())});
        shell.waitForFinished(-1);
    });
}

// The member table out to a CSV file and a workbook, and the CSV file back
// in (unchanged, then with every row's town changed in the database so
// every row is written again), against the client tool writing the same
// rows to a text file and loading them into a copy of the table.
void tableTransfer(TDMDB &dm, const QString &folder)
{
    ds::DataSet &members = *dm.ztSocio;
    const QString csv = folder + "/socios.csv", xlsx = folder + "/socios.xlsx";
    const QString dump = "'%1' --defaults-file='%2' tesselmar -B -e 'SELECT * FROM socio' > socio.txt";
    const qint64 rawExport = timedClient(folder, dump);
    report(QString("CSV export of %1 members").arg(members.rowCount()), timed([&] { ExportToCSV(members, csv); }),
           rawExport);
    report("xlsx export of the same members", timed([&] { ExportToEXCEL(members, xlsx); }), rawExport);
    const qint64 rawLoad = timedClient(
        folder, "'%1' --defaults-file='%2' --local-infile=1 tesselmar -e \"DROP TABLE IF EXISTS socio_raw; "
                "CREATE TABLE socio_raw LIKE socio; LOAD DATA LOCAL INFILE 'socio.txt' INTO TABLE socio_raw "
                "IGNORE 1 LINES; UPDATE socio s JOIN socio_raw r ON r.id=s.id SET s.localidade=r.localidade\"");
    report("CSV import of the same file, unchanged", timed([&] { ImportFromCSV(members, csv); }), rawLoad);
    dm._db.exec("UPDATE socio SET localidade='Outra'");
    members.refresh();
    report("CSV import, every row changed", timed([&] { ImportFromCSV(members, csv); }), rawLoad);
    dm._db.exec("DROP TABLE IF EXISTS socio_raw");
}

// Dues reminders to 1,000 members with an address (the others disabled for
// the run, so no letters are written): each statement written to a PDF,
// attached and sent to a TLS server on loopback, each reminder recorded,
// against the mail layer sending the same number of plain messages (no
// statement, nothing recorded) to the same server.
void reminderRun(TDMDB &dm, const QString &folder)
{
    constexpr int Reminded = 1000;
    if (!MakeTestCertificate(folder)) {
        std::fprintf(stderr, "no certificate for the mail server\n");
        return;
    }
    const QString received = folder + "/recebidas";
    QDir().mkpath(received);
    SmtpsServer server(folder, received);
    if (server.port() <= 0) {
        std::fprintf(stderr, "the mail server did not start: %s\n", qPrintable(server.errors()));
        return;
    }
    server.useForSending(folder);
    const MailAccount account{kSmtpUser, kSmtpPassword};

    MailDraft plain;
    plain.fromAddress = account.address;
    plain.subject = DefaultReminderText(1).subject;
    plain.body = DefaultReminderText(1).opening;
    int delivered = 0;
    const qint64 raw = timed([&] {
        for (int i = 1; i <= Reminded; ++i) {
            plain.recipients = QString("socio%1@exemplo.pt").arg(i);
            const ComposedMail mail = ComposeMessage(plain);
            delivered += DeliverMail(ConfiguredSmtpServer(), account.address, account.password, account.address,
                                     mail.recipients, mail.bytes)
                             .ok();
        }
    });

    dm._db.exec(QString("UPDATE socio SET email = CONCAT('socio', id, '@exemplo.pt') WHERE id <= %1").arg(Reminded));
    dm._db.exec(QString("UPDATE socio SET enabled = 1 WHERE id > %1").arg(Reminded));
    ReminderRunResult run;
    const qint64 ms = timed([&] {
        run = RunReminders(dm, ClubReminderChoice(dm, 1), 0, folder + "/cartas.pdf", nullptr, account);
    });
    dm._db.exec(QString("UPDATE socio SET enabled = 0 WHERE id > %1").arg(Reminded));
    report(QString("reminders: %1 statements sent, each recorded").arg(run.sent), ms, raw);
    if (run.sent != Reminded || delivered != Reminded || run.stopped)
        std::fprintf(stderr, "reminders: %d sent, %d failed, %d plain delivered; %s\n", run.sent, run.failed,
                     delivered, qPrintable(run.stopReason));
}

// Direct debits at this size. The dues "Criar Quotas para todos" made
// above are settled first, so each member owes what the association was
// filled with: every third month of each enrolment. Every member gets an
// active mandate (a valid Portuguese IBAN made from its id), the club its
// account and creditor identifier. A collection of the dues fallen due by
// June of this year (about twelve a member: eight of last year, four of
// this one) is written with its file, against the plain SELECT of the same
// per-member sums; then it is confirmed without receipts, against the plain
// UPDATE of the same dues and the raw debt statements.
void sepaCollection(TDMDB &dm, const QString &folder, int members)
{
    ds::Connection &db = dm._db;
    const int year = QDate::currentDate().year();
    db.exec("UPDATE quotas_socios q JOIN modalidade m ON m.id = q.id_modalidade SET q.total_pago = q.total_total, "
            "q.total_divida = 0, q.enabled = 1, q.data_pagamento = CURDATE() WHERE m.nome IN ('Quotas em massa', "
            "'Quotas SQL')");
    dm.RecalculateAllDebts();
    // The NIB: bank 0033, branch 0000, the member's id as the account, and
    // its check digits 98 - (number x 100 mod 97); a Portuguese IBAN is
    // then always "PT50" and the NIB.
    db.exec("INSERT INTO sepa_mandato (id_socio, nome_devedor, iban, referencia, data_assinatura, tipo, usado) "
            "SELECT id, nome, CONCAT('PT50', nib, LPAD(98 - MOD(CAST(nib AS DECIMAL(30,0)) * 100, 97), 2, '0')), "
            "CONCAT('ENSAIO-', id), '2020-01-01', 'RCUR', 0 FROM (SELECT id, nome, CONCAT('00330000', LPAD(id, 11, "
            "'0')) AS nib FROM socio) s");
    db.exec("UPDATE associacao SET iban = 'PT50000700000000000012345', sepa_id_credor = 'PT73ZZZ123456'");
    {
        QSqlQuery q = db.exec("SELECT iban FROM sepa_mandato ORDER BY id DESC LIMIT 1");
        if (!q.next() || !CheckIBAN(q.value(0).toString()) || !CheckIBAN("PT50000700000000000012345") ||
            !CheckCreditorId("PT73ZZZ123456"))
            std::fprintf(stderr, "sepa: the bench's IBANs or creditor identifier do not pass their checks\n");
    }
    db.exec("ANALYZE TABLE sepa_mandato, quotas_socios");

    CollectionChoice choice;
    choice.collectionDate = NextTarget2BusinessDay(QDate::currentDate());
    choice.untilYear = year;
    choice.untilMonth = 6;
    int rawMembers = 0;
    const qint64 rawSelect = timed([&] {
        QSqlQuery q = db.exec(QString("SELECT q.id_socio, SUM(ROUND(q.total_divida * 100)), COUNT(*) FROM "
                                      "quotas_socios q JOIN modalidade_socio ms ON ms.id_socio = q.id_socio AND "
                                      "ms.id_modalidade = q.id_modalidade AND ms.id_assoc = 1 JOIN sepa_mandato m ON "
                                      "m.id_socio = q.id_socio AND m.data_revogacao IS NULL WHERE ((q.mes_num <= 6 "
                                      "AND q.ano <= %1) OR (q.mes_num >= 6 AND q.ano < %1)) AND ROUND(q.total_divida "
                                      "* 100) > 0 AND NOT EXISTS (SELECT 1 FROM sepa_cobranca_quota cq JOIN "
                                      "sepa_cobranca_linha l ON l.id = cq.id_linha AND l.estado = 'enviada' JOIN "
                                      "sepa_cobranca c ON c.id = l.id_cobranca AND c.estado = 'enviada' WHERE "
                                      "cq.id_quota = q.id) GROUP BY q.id_socio")
                                  .arg(year));
        while (q.next())
            ++rawMembers;
    });
    CreatedCollection made;
    const qint64 write = timed([&] { made = CreateCollection(dm, choice, folder + "/cobranca.xml"); });
    QSqlQuery dues = db.exec(QString("SELECT COUNT(*) FROM sepa_cobranca_quota cq JOIN sepa_cobranca_linha l ON "
                                     "l.id = cq.id_linha WHERE l.id_cobranca = %1")
                                 .arg(made.id));
    const qint64 collected = dues.next() ? dues.value(0).toLongLong() : 0;
    report(QString("SEPA collection of %1 members written (%2 dues)").arg(made.debits).arg(collected), write,
           rawSelect);
    if (made.id == 0 || made.debits != members || rawMembers != members || !made.plan.leftOut.isEmpty())
        std::fprintf(stderr, "sepa: %d debits, %d members by the raw SELECT, %d left out; %s\n", made.debits,
                     rawMembers, int(made.plan.leftOut.size()), qPrintable(made.error));
    if (made.id == 0)
        return;

    // The raw payment of the same dues, timed on their state before and
    // then put back, so the confirmation pays them from the same start.
    db.exec("DROP TEMPORARY TABLE IF EXISTS bench_due_state");
    db.exec(QString("CREATE TEMPORARY TABLE bench_due_state (PRIMARY KEY (id)) AS SELECT q.id, q.total_pago, "
                    "q.total_divida, q.enabled, q.data_pagamento, q.id_pagamento_tipo FROM quotas_socios q JOIN "
                    "sepa_cobranca_quota cq ON cq.id_quota = q.id JOIN sepa_cobranca_linha l ON l.id = cq.id_linha "
                    "WHERE l.id_cobranca = %1")
                .arg(made.id));
    const qint64 rawConfirm = timed([&] {
        db.exec("START TRANSACTION");
        db.exec(QString("UPDATE quotas_socios q JOIN sepa_cobranca_quota cq ON cq.id_quota = q.id JOIN "
                        "sepa_cobranca_linha l ON l.id = cq.id_linha SET q.total_pago = q.total_pago + "
                        "cq.montante_centimos / 100, q.total_divida = q.total_divida - cq.montante_centimos / 100, "
                        "q.enabled = 1, q.data_pagamento = '%2', q.id_pagamento_tipo = (SELECT MIN(id) FROM "
                        "pagamento_tipo WHERE nome = 'Débito Directo') WHERE l.id_cobranca = %1 AND l.estado = "
                        "'enviada'")
                    .arg(made.id)
                    .arg(choice.collectionDate.toString("yyyy-MM-dd")));
        rawRecalculation(db);
        db.exec("COMMIT");
    });
    db.exec("UPDATE quotas_socios q JOIN bench_due_state b ON b.id = q.id SET q.total_pago = b.total_pago, "
            "q.total_divida = b.total_divida, q.enabled = b.enabled, q.data_pagamento = b.data_pagamento, "
            "q.id_pagamento_tipo = b.id_pagamento_tipo");
    db.exec("DROP TEMPORARY TABLE bench_due_state");
    rawRecalculation(db);

    ConfirmOutcome confirmed;
    const qint64 confirm = timed([&] { confirmed = ConfirmCollection(dm, made.id, false); });
    report(QString("SEPA collection confirmed (%1 dues paid)").arg(confirmed.paidDues), confirm, rawConfirm);
    if (!confirmed.refusal.isEmpty() || confirmed.paidDues != collected)
        std::fprintf(stderr, "sepa: confirmation %s, %d dues paid of %lld\n", qPrintable(confirmed.refusal),
                     confirmed.paidDues, static_cast<long long>(collected));
}

struct CommandResult {
    qint64 ms = 0;
    int status = -1;
};

// Runs the program's command line as a script would (no display) on the
// program folder `home`.
CommandResult timedCommand(const QStringList &args, const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("TESSELMAR_HOME", home);
    p.setProcessEnvironment(env);
    CommandResult result;
    result.ms = timed([&] {
        p.start(TESSELMAR_BIN, args);
        p.waitForFinished(-1);
    });
    result.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (result.status != 0)
        std::fprintf(stderr, "tesselmar %s: %s\n", qPrintable(args.join(' ')), p.readAllStandardError().constData());
    return result;
}

void runSize(int members)
{
    std::printf("%d members, %d dues\n", members, members * 48);
    QTemporaryDir dir;
    QString output;
    if (!RunSetup(dir.path(), FreeLocalPort(), &output)) {
        std::fprintf(stderr, "tesselmar-setup failed:\n%s\n", qPrintable(output));
        return;
    }
    SetAppDir(dir.path());
    {
        ds::Connection db("bench-fill");
        if (!StartConnectionAttempts(db, 1))
            return;
        report("filling the association", timed([&] { fill(db, members); }));
        SwitchDatabaseServer(db, false);
    }

    std::unique_ptr<TDMDB> dm;
    std::unique_ptr<TfmMain> main;

    // Raw: a bare server start, then the set-based statements alone.
    qint64 bare = bareServerStart();
    qint64 sql = 0;
    {
        ds::Connection db("bench-raw");
        ds::ConnectionParams params;
        params.socket = PrivateServerEndpoint().socket;
        params.user = PrivateServerAccount().user;
        params.password = PrivateServerAccount().password;
        db.setParams(params);
        db.open();
        sql = timed([&] { rawRecalculation(db); });
        db.exec("UPDATE modalidade_socio SET divida=0, total_pago=0"); // as loaded: every debt stale
        db.exec("UPDATE socio SET divida=0");
        db.close();
        SwitchDatabaseServer(db, false);
    }
    report("start to main window, every debt stale", programStart(dm, main), bare + sql);
    programEnd(dm, main);
    bare = bareServerStart();
    {
        ds::Connection db("bench-stop");
        SwitchDatabaseServer(db, false);
    }
    report("start to main window, debts current", programStart(dm, main), bare + sql);

    // The recomputation in the running program, against the raw statements.
    dm->_db.exec("UPDATE modalidade_socio SET divida=0 WHERE id % 2 = 0");
    const qint64 rawAll = timed([&] { rawRecalculation(dm->_db); });
    dm->_db.exec("UPDATE modalidade_socio SET divida=0 WHERE id % 2 = 0");
    report("RecalculateAllDebts, half the enrolments stale", timed([&] { dm->RecalculateAllDebts(); }), rawAll);
    report("RecalculateAllDebts, debts current", timed([&] { dm->RecalculateAllDebts(); }), rawAll);

    // The register check, on a register in order and with half the
    // enrolments' debts stale (a finding each), against its plain queries.
    const qint64 rawChecked = timed([&] { rawCheck(dm->_db); });
    report(QString("verificar at %1 members, register in order").arg(members), timed([&] { check(*dm); }), rawChecked);
    dm->_db.exec("UPDATE modalidade_socio SET divida=divida+1 WHERE id % 2 = 0");
    const qint64 rawStale = timed([&] { rawCheck(dm->_db); });
    report("verificar, half the enrolments stale", timed([&] { check(*dm); }), rawStale);
    dm->RecalculateAllDebts();

    // One payment: an unpaid due of member 3 in its other activity.
    dm->ztModalidade->locate("nome", QString("Modalidade %1").arg(3 % OtherActivities + 1));
    report("moving to one enrolment (its dues read)", timed([&] { dm->ztModalidade_Socio->locate("id_socio", 3); }));
    ds::DataSet &dues = *dm->ztQuotasSocios;
    for (dues.first(); !dues.eof() && dues.value("enabled").toInt() == 1; dues.next()) {
    }
    const qint64 id = dues.value("id").toLongLong();
    const int activity = dues.value("id_modalidade").toInt();
    const qint64 payment = timed([&] {
        dues.setValue("total_pago", 10.0);
        dues.post();
    });
    const qint64 rawPayment = timed([&] {
        dm->_db.exec(QString("UPDATE quotas_socios SET total_pago=10, total_divida=0, enabled=1, "
                             "data_pagamento=CURDATE() WHERE id=%1")
                         .arg(id));
        dm->_db.exec(QString("UPDATE modalidade_socio ms JOIN (SELECT SUM(total_divida) AS d, SUM(total_pago) AS p "
                             "FROM quotas_socios WHERE id_modalidade=%1 AND id_socio=3 AND %2) q "
                             "SET ms.divida=COALESCE(q.d,0), ms.total_pago=COALESCE(q.p,0) "
                             "WHERE ms.id_modalidade=%1 AND ms.id_socio=3")
                         .arg(activity)
                         .arg(FallenDueCondition()));
        dm->_db.exec("UPDATE socio SET divida=COALESCE((SELECT SUM(divida) FROM modalidade_socio WHERE id_socio=3),0) "
                     "WHERE id=3");
    });
    report("one payment (save + RecalculateEnrolmentDebt)", payment, rawPayment);

    // TESSELMAR_BENCH_ONLY="sepa reminders" runs only those of the sections
    // below (after the start), and none of the exit's: a change is tried in
    // seconds. The sections: members dues creation receipt sheets letters
    // board catalog transfer reminders sepa.
    const QStringList only = qEnvironmentVariable("TESSELMAR_BENCH_ONLY").split(' ', Qt::SkipEmptyParts);
    const auto wanted = [&only](const char *section) {
        return only.isEmpty() || only.contains(QLatin1String(section));
    };
    if (wanted("members"))
        memberRegister(*dm, *main, members);
    if (wanted("dues"))
        duesWindows(*dm, *main);
    if (wanted("creation"))
        duesCreation(*dm, members);
    if (wanted("receipt"))
        receiptIssue(*dm);
    if (wanted("sheets"))
        memberSheetsPdf(*dm, dir.path());
    if (wanted("letters"))
        reminderLettersPdf(*dm, dir.path());
    if (wanted("board"))
        paymentBoardPdf(*dm, dir.path());
    const CatalogBoard board = wanted("catalog") ? catalogBoardPdf(*dm, dir.path()) : CatalogBoard{};
    if (wanted("transfer"))
        tableTransfer(*dm, dir.path());
    if (wanted("reminders"))
        reminderRun(*dm, dir.path());
    if (wanted("sepa"))
        sepaCollection(*dm, dir.path(), members);
    if (!only.isEmpty()) {
        main.reset();
        dm->Shutdown();
        SwitchDatabaseServer(dm->_db, false);
        return;
    }

    main.reset();
    report("exit: refresh, flush, optimise, close", timed([&] { dm->Shutdown(); }));
    // The exit backup against a plain dump and zip of the same database.
    const QString scratch = dir.path() + "/raw-backup";
    QDir().mkpath(scratch);
    QProcess shell;
    // The account and its password come from the option file, as for any
    // script of the folder's owner.
    shell.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    shell.setWorkingDirectory(scratch);
    const qint64 rawBackup = timed([&] {
        shell.start("bash", {"-c", QString("'%1' --defaults-file='%2' tesselmar > backup.sql && zip -q "
                                           "backup.zip backup.sql")
                                       .arg(ServerToolsDir() + "mysqldump", ServerIniPath())});
        shell.waitForFinished(-1);
    });
    report("exit: backup into a zip", timed([] { RunDefaultBackup(); }), rawBackup);

    // The backup command beside the open windows (their server, the
    // program's own start and end included) against the same raw dump.
    {
        InstanceLock windows;
        windows.tryAcquire();
        const CommandResult beside = timedCommand({"backup", "--para", scratch + "/beside.zip"}, dir.path());
        report("command: backup beside the windows", beside.ms, rawBackup);
    }
    report("exit: server stopped", timed([&] { SwitchDatabaseServer(dm->_db, false); }));
    dm.reset();

    // With the windows closed the command starts and stops the server
    // itself: that part printed apart.
    const qint64 bareStart = bareServerStart();
    const qint64 bareStop = timed([] {
        ds::Connection db("bench-bare-stop");
        SwitchDatabaseServer(db, false);
    });
    const CommandResult alone = timedCommand({"backup", "--para", scratch + "/alone.zip"}, dir.path());
    report("command: backup alone (server start + stop included)", alone.ms, bareStart + rawBackup + bareStop);
    std::printf("  %-52s %7lld ms\n", "  of which a bare server start and stop",
                static_cast<long long>(bareStart + bareStop));

    // `relatorio quadro-pagamentos` run as a process with the windows closed,
    // against the same catalog function inside the program. Its own server
    // start, register open and stop are those of `relatorio --lista`, which
    // opens the register the same way and makes no report; the rest is the
    // report's work.
    const CommandResult session = timedCommand({"relatorio", "--lista"}, dir.path());
    const CommandResult boardCommand =
        timedCommand({"relatorio", "quadro-pagamentos", "--modalidade", QString::number(board.activity), "--ano",
                      QString::number(board.year), "--pdf", dir.path() + "/comando.pdf"},
                     dir.path());
    report(QString("command: relatorio quadro-pagamentos, %1 members").arg(members),
           boardCommand.ms - session.ms, board.ms);
    std::printf("  %-52s %7lld ms\n", "  its own server start, open and stop, apart",
                static_cast<long long>(session.ms));
    std::printf("  %-52s %7lld ms\n", "  the whole process", static_cast<long long>(boardCommand.ms));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterAllWindows();
    // No one answers boxes here: they are printed.
    prompt::SetMessageHandler([](const ShownMessage &m) {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return (m.buttons & mbOK) ? mbOK : mbYes;
    });
    const QStringList sizes = app.arguments().mid(1);
    for (const QString &size : sizes.isEmpty() ? QStringList{"5000", "20000"} : sizes)
        runSize(size.toInt());
    return 0;
}
