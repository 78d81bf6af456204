// Encrypted backups against the real private server: an archive that the
// real unzip cannot read and that restores only with its passphrase (given,
// or typed in the window), a wrong or missing passphrase that changes
// nothing, and the backup window's setting that encrypts every backup the
// program makes with the passphrase kept owner-only in the data folder.
#include "maintenance/backup.h"
#include "maintenance/backup_passphrase.h"
#include "maintenance/backup_window.h"
#include "platform/globals.h"
#include "platform/private_files.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/dialog_steps.h"
#include "support/module_fixture.h"
#include "support/test_files.h"
#include "support/test_installation.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

const QByteArray Passphrase = "cais do Tejo 1926";
const QFile::Permissions OwnerFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;

// The names of the members stored, in order.
QStringList memberNames(ModuleFixture &fx)
{
    QStringList out;
    QSqlQuery q = fx->_db.exec("SELECT nome FROM socio ORDER BY nome");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A step answering the passphrase window with `typed`.
DialogSteps::Step typePassphrase(const QByteArray &typed)
{
    return [typed](QDialog &d) {
        auto &window = dynamic_cast<PassphraseDialog &>(d);
        window.passphraseEdit()->setText(QString::fromUtf8(typed));
        window.accept();
        return window.result();
    };
}

} // namespace

class TestBackupEncryption : public QObject {
    Q_OBJECT

    QString backupDir() { return AppDir() + "AppData/db_backup/"; }
    QString dayArchive() { return backupDir() + TObj_Backup::DatedBackupBaseName() + ".zip"; }
    QStringList safetyCopies() { return QDir(backupDir()).entryList({"antes_restauro_*.zip"}, QDir::Files); }

private slots:
    void initTestCase()
    {
        KeepNewFilesPrivate();
        TestInstallation::instance();
    }

    void init()
    {
        TestInstallation::instance().activate();
        QDir(backupDir()).removeRecursively();
        QDir().mkpath(backupDir());
        TurnBackupEncryptionOff();
    }

    void cleanup()
    {
        TurnBackupEncryptionOff();
        prompt::SetFileChooser({});
    }

    // The copy opens with the passphrase it was made with, given or typed
    // when asked; any other, or none, is told and nothing is changed (not
    // even a copy of the database is kept).
    void anEncryptedCopyRestoresOnlyWithItsPassphrase_data()
    {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QList<QByteArray>>("typed");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<QString>("told");
        QTest::newRow("given") << Passphrase << QList<QByteArray>() << true << "";
        QTest::newRow("given wrong") << QByteArray("cais do Tejo 1927") << QList<QByteArray>() << false
                                     << "A frase-passe não abre esta cópia.";
        QTest::newRow("typed") << QByteArray() << QList<QByteArray>{Passphrase} << true << "";
        QTest::newRow("typed wrong") << QByteArray() << QList<QByteArray>{"outra frase qualquer"} << false
                                     << "A frase-passe não abre esta cópia.";
        QTest::newRow("not typed") << QByteArray() << QList<QByteArray>() << false << "";
    }

    void anEncryptedCopyRestoresOnlyWithItsPassphrase()
    {
        QFETCH(QByteArray, given);
        QFETCH(QList<QByteArray>, typed);
        QFETCH(bool, restored);
        QFETCH(QString, told);
        ModuleFixture fx;
        fx.addMember("Ana Sigilosa");
        QTemporaryDir out;
        const QString archive = BackupInstallationTo(out.filePath("copia.zip"), Passphrase);
        QCOMPARE(archive, out.filePath("copia.zip"));
        QCOMPARE(QFile::permissions(archive), OwnerFile);
        QVERIFY(IsEncryptedBackup(archive));
        QVERIFY(!ReadFile(archive).contains("Sigilosa"));
        QVERIFY(!UnzippedText(archive).contains("Sigilosa")); // the real unzip cannot read it
        QVERIFY(!UnzippedText(archive).contains("INSERT"));
        QCOMPARE(RestoreFileProblem(archive), QString()); // its directory is readable

        fx.addMember("Bruno Depois");
        const QStringList before = memberNames(fx);
        DialogSteps steps;
        for (const QByteArray &t : typed)
            steps.steps << typePassphrase(t);
        prompt::Script script;
        QCOMPARE(RestoreInstallationFrom(archive, given), restored);
        QCOMPARE(steps.dialogs, given.isEmpty() ? QStringList{"fmFrasePasse"} : QStringList());
        fx->ztSocio->refresh();
        if (restored) {
            QCOMPARE(memberNames(fx), QStringList{"Ana Sigilosa"});
            QCOMPARE(safetyCopies().size(), 1);
            return;
        }
        QCOMPARE(memberNames(fx), before);
        QVERIFY(safetyCopies().isEmpty());
        if (told.isEmpty()) {
            QCOMPARE(script.texts(), QStringList());
        } else {
            QCOMPARE(script.texts().size(), 1);
            QVERIFY2(script.texts().first().contains(told + "\r\nNada foi alterado."),
                     qPrintable(script.texts().first()));
        }
    }

    // The setting is turned on in the backup window, which asks for the
    // passphrase twice; from then on the button's backup, the exit backup and
    // the copy before a restore are encrypted with it, and the window's
    // restore opens them without asking. Without a usable kept passphrase
    // no backup is made in plain.
    void theWindowsSettingEncryptsEveryBackup()
    {
        ModuleFixture fx;
        fx.addMember("Ana Sigilosa");
        TfmBackup window;
        QCOMPARE(AccessibilityFaults(&window), QStringList());
        QCOMPARE(window.encryptBox()->text(), QString("Cifrar as cópias de segurança"));
        QVERIFY(!window.encryptBox()->isChecked());
        QVERIFY(window.encryptBox()->geometry().bottom() < window.height());
        window.show();

        DialogSteps steps;
        // Cancelled: the setting stays off.
        window.encryptBox()->click();
        QVERIFY(!window.encryptBox()->isChecked());
        QVERIFY(!BackupEncryptionOn());

        QStringList refusals;
        bool hidden = false;
        steps.steps << [&](QDialog &d) {
            auto &asked = dynamic_cast<PassphraseDialog &>(d);
            refusals << AccessibilityFaults(&asked);
            hidden = asked.passphraseEdit()->echoMode() == QLineEdit::Password &&
                     asked.repeatEdit()->echoMode() == QLineEdit::Password;
            for (const auto &[first, second] : {std::pair{"curta", "curta"}, {Passphrase.data(), "cais do Tejo"}}) {
                asked.passphraseEdit()->setText(first);
                asked.repeatEdit()->setText(second);
                asked.accept();
                refusals << asked.findChild<QLabel *>("lblProblem")->text();
            }
            asked.repeatEdit()->setText(QString::fromUtf8(Passphrase));
            asked.accept();
            return asked.result();
        };
        prompt::Script script;
        window.encryptBox()->click();
        QCOMPARE(refusals, QStringList({"A frase-passe deve ter pelo menos 8 caracteres.",
                                        "As duas frases-passe não são iguais."}));
        QVERIFY(hidden);
        QVERIFY(window.encryptBox()->isChecked());
        QVERIFY(BackupEncryptionOn());
        QCOMPARE(QFile::permissions(BackupPassphraseFile()), OwnerFile);
        QCOMPARE(ReadFile(BackupPassphraseFile()), Passphrase);
        QVERIFY(ReadFile(SettingsFile()).contains("Cifrar=true"));

        QTest::mouseClick(window.backupButton(), Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList{"Backup Efectuado com sucesso!"});
        QVERIFY(IsEncryptedBackup(dayArchive()));
        QCOMPARE(ArchivePassphraseProblem(dayArchive(), Passphrase), QString());
        QVERIFY(QFile::remove(dayArchive()));
        QVERIFY(RunDefaultBackup());
        QVERIFY(IsEncryptedBackup(dayArchive()));
        QCOMPARE(ArchivePassphraseProblem(dayArchive(), Passphrase), QString());

        fx.addMember("Bruno Depois");
        prompt::SetFileChooser([this](const FileChoice &) { return dayArchive(); });
        script.clear();
        script.answer(mbYes);
        QTest::mouseClick(window.restoreButton(), Qt::LeftButton);
        QCOMPARE(script.texts().size(), 2);
        QCOMPARE(script.texts().last(), QString("Restauro Efectuado com sucesso!"));
        QCOMPARE(steps.dialogs.size(), 2); // no passphrase asked for the restore
        fx->ztSocio->refresh();
        QCOMPARE(memberNames(fx), QStringList{"Ana Sigilosa"});
        QCOMPARE(safetyCopies().size(), 1);
        QVERIFY(IsEncryptedBackup(backupDir() + safetyCopies().first()));

        // A kept passphrase others can read is not used, nor is a plain
        // copy made in its place.
        const QByteArray kept = ReadFile(dayArchive());
        QVERIFY(QFile::setPermissions(BackupPassphraseFile(), OwnerFile | QFile::ReadGroup));
        script.clear();
        QVERIFY(!RunDefaultBackup());
        QCOMPARE(script.texts().size(), 1);
        QVERIFY2(script.texts().first().contains("a frase-passe guardada não pôde ser usada"),
                 qPrintable(script.texts().first()));
        QCOMPARE(ReadFile(dayArchive()), kept);

        // Turned off: the kept passphrase goes, the backups are plain again.
        window.encryptBox()->click();
        QVERIFY(!BackupEncryptionOn());
        QVERIFY(!QFileInfo::exists(BackupPassphraseFile()));
        QVERIFY(RunDefaultBackup());
        QVERIFY(!IsEncryptedBackup(dayArchive()));
        QVERIFY(UnzippedText(dayArchive()).contains("Ana Sigilosa"));
    }

    void cleanupTestCase() { TestInstallation::instance().stop(); }
};

QTEST_MAIN(TestBackupEncryption)
#include "tst_backup_encryption.moc"
