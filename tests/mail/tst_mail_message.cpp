// The message composer: recipients as typed, header safety, the MIME parts,
// and the size text shown beside the attachment list.
#include "mail/mail_message.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The header block of a composed message (up to the first empty line).
QByteArray Headers(const QByteArray &message)
{
    // Keeps everything before the first blank line plus the CR LF that ends the last header line.
    // With "A: 1\r\n\r\nbody", indexOf gives 4, so the first 6 bytes "A: 1\r\n" are kept. With no
    // blank line, indexOf gives -1 and only the first byte is kept.
    return message.left(message.indexOf("\r\n\r\n") + 2);
}

// Header lines with folded continuations joined.
QList<QByteArray> HeaderLines(const QByteArray &message)
{
    // Replacing CR LF followed by a space with one space joins a folded header back into one line.
    // For example, "Subject: a\r\n b" becomes "Subject: a b".
    QByteArray h = Headers(message);
    h.replace("\r\n ", " ");
    // Splitting at LF leaves a CR on each piece, and trimming removes it. The empty piece after
    // the last line ends is then dropped, so the tests can look for exact lines.
    QList<QByteArray> lines = h.split('\n');
    for (QByteArray &l : lines)
        l = l.trimmed();
    lines.removeAll(QByteArray());
    return lines;
}

// A draft that passes composition, with two recipients separated by a semicolon, an accented
// subject and a body with LF-only line ends. Each test changes one field from here.
MailDraft Draft()
{
    MailDraft d;
    d.fromAddress = QStringLiteral("secretaria@exemplo.pt");
    d.recipients = QStringLiteral("ana@exemplo.pt;rui@exemplo.pt");
    d.subject = QStringLiteral("[Feedback] - Olá");
    d.body = QStringLiteral("Linha um\nLinha dois");
    return d;
}

} // namespace

class TestMailMessage : public QObject {
    Q_OBJECT
private slots:
    void recipients_data();
    void recipients();
    void headerInjectionRefused_data();
    void headerInjectionRefused();
    void blindCopiesAndPriority();
    void longAndAccentedSubjectIsFoldedWords();
    void attachmentsInOrder();
    void unreadableAttachmentRefused();
    void sizeText_data();
    void sizeText();
};

// Each row gives the text as typed, the addresses expected back and whether the error text should
// stay empty. An invalid row expects an empty list even when part of the text looks like an
// address.
void TestMailMessage::recipients_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("valid");
    QTest::newRow("one") << "ana@x.pt" << QStringList{"ana@x.pt"} << true;
    QTest::newRow("semicolon") << "ana@x.pt;rui@y.pt" << QStringList{"ana@x.pt", "rui@y.pt"} << true;
    // Spaces around addresses are trimmed, commas separate like semicolons, and a trailing
    // separator adds no empty entry.
    QTest::newRow("comma, spaces, trailing") << " ana@x.pt , rui@y.pt ;"
                                             << QStringList{"ana@x.pt", "rui@y.pt"} << true;
    // The repeat is matched without regard to case, and the spelling seen first is the one kept.
    QTest::newRow("repeat dropped") << "ana@x.pt;ANA@x.pt" << QStringList{"ana@x.pt"} << true;
    QTest::newRow("empty") << ";; " << QStringList{} << false;
    QTest::newRow("no at") << "ana.x.pt" << QStringList{} << false;
    QTest::newRow("no domain dot") << "ana@localhost" << QStringList{} << false;
    QTest::newRow("two ats") << "a@b@x.pt" << QStringList{} << false;
    QTest::newRow("space inside") << "ana maria@x.pt" << QStringList{} << false;
    // Text that would add a header if passed through to the message has to be refused as a whole
    // rather than split.
    QTest::newRow("line break") << "ana@x.pt\r\nBcc: eve@z.pt" << QStringList{} << false;
    QTest::newRow("angle brackets") << "<ana@x.pt>" << QStringList{} << false;
}

void TestMailMessage::recipients()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    QFETCH(bool, valid);
    QString error;
    QCOMPARE(SplitRecipients(typed, &error), expected);
    // An error is expected exactly when the row is invalid, so valid input must leave the error
    // string empty.
    QCOMPARE(error.isEmpty(), valid);
}

void TestMailMessage::headerInjectionRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("subject CR LF") << "subject" << "Olá\r\nBcc: eve@z.pt";
    QTest::newRow("subject LF") << "subject" << "Olá\nX-Evil: 1";
    QTest::newRow("subject CR") << "subject" << "Olá\rX-Evil: 1";
    QTest::newRow("name") << "name" << "Ana\r\nBcc: eve@z.pt";
    QTest::newRow("sender") << "from" << "ana@x.pt\r\nBcc: eve@z.pt";
    // The recipients row uses LF alone, so a bare LF is refused in addresses as it is in the
    // subject.
    QTest::newRow("recipients") << "to" << "rui@x.pt\nBcc: eve@z.pt";
}

void TestMailMessage::headerInjectionRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    // The field column picks which part of the draft gets the bad value, and any name other than
    // those three is taken as recipients.
    MailDraft d = Draft();
    if (field == "subject")
        d.subject = value;
    else if (field == "name")
        d.fromName = value;
    else if (field == "from")
        d.fromAddress = value;
    else
        d.recipients = value;
    // A refused draft must give no bytes and no envelope recipients, so a caller has nothing to
    // send. Its error must be one line, so the injected text cannot be shown as a line of its own.
    const ComposedMail mail = ComposeMessage(d);
    QVERIFY(!mail.ok());
    QVERIFY(mail.bytes.isEmpty());
    QVERIFY(mail.recipients.isEmpty());
    QVERIFY(!mail.error.contains(u'\n'));
}

void TestMailMessage::blindCopiesAndPriority()
{
    MailDraft d = Draft();
    d.fromName = QStringLiteral("Secretaria do Clube");
    const ComposedMail mail = ComposeMessage(d);
    QVERIFY2(mail.ok(), qPrintable(mail.error));
    QCOMPARE(mail.recipients, (QStringList{"ana@exemplo.pt", "rui@exemplo.pt"}));
    // The addresses must be missing from the headers and still present in the recipient list, so
    // each reader gets the message as a blind copy carried only by the envelope.
    const QByteArray headers = Headers(mail.bytes);
    QVERIFY(!headers.contains("ana@exemplo.pt"));
    QVERIFY(!headers.contains("rui@exemplo.pt"));
    const QList<QByteArray> lines = HeaderLines(mail.bytes);
    QVERIFY(lines.contains("To: undisclosed-recipients:;"));
    QVERIFY(lines.contains("From: \"Secretaria do Clube\" <secretaria@exemplo.pt>"));
    QVERIFY(lines.contains("X-Priority: 1 (Highest)"));
    QVERIFY(lines.contains("Importance: High"));
    for (const QByteArray &l : lines) {
        QVERIFY(!l.toLower().startsWith("cc:"));
        QVERIFY(!l.toLower().startsWith("bcc:"));
    }
    // No line is over the protocol's limit and every line ends in CR LF.
    for (const QByteArray &l : mail.bytes.split('\n'))
        QVERIFY(l.size() <= 998);
    // Walks every LF in the message. Checking i > 0 keeps at(i - 1) from reading before the start
    // when the message begins with LF.
    for (qsizetype i = mail.bytes.indexOf('\n'); i >= 0; i = mail.bytes.indexOf('\n', i + 1))
        QVERIFY(i > 0 && mail.bytes.at(i - 1) == '\r');
    // The one text part carries the body, line ends as CR LF.
    const qsizetype start = mail.bytes.indexOf("Content-Type: text/plain; charset=UTF-8");
    // The position must be above zero because the text part comes after the top headers.
    QVERIFY(start > 0);
    // The encoded body starts after the blank line that ends the part's headers and runs up to the
    // CR LF before the next boundary line.
    const qsizetype bodyStart = mail.bytes.indexOf("\r\n\r\n", start) + 4;
    const QByteArray encoded = mail.bytes.mid(bodyStart, mail.bytes.indexOf("\r\n--", bodyStart) - bodyStart);
    // Decoding shows the LF in the draft body came out as CR LF before base64 encoding.
    QCOMPARE(QByteArray::fromBase64(QByteArray(encoded).replace("\r\n", "")),
             QByteArray("Linha um\r\nLinha dois"));
}

void TestMailMessage::longAndAccentedSubjectIsFoldedWords()
{
    MailDraft d = Draft();
    // Sixty 'ç' characters are 120 UTF-8 bytes, so the subject cannot fit in one encoded word and
    // must be spread over several folded lines.
    d.subject = QStringLiteral("[Pagamento de Quota] - Aviso às sócias e sócios: ") + QString(60, u'ç');
    const ComposedMail mail = ComposeMessage(d);
    QVERIFY(mail.ok());
    const QByteArray headers = Headers(mail.bytes);
    const qsizetype at = headers.indexOf("Subject: ");
    // Takes the text after "Subject: " (9 characters) up to the CR LF before "Date:". The test
    // therefore needs the Date header to come right after Subject.
    QByteArray subject = headers.mid(at + 9, headers.indexOf("\r\nDate:") - at - 9);
    QByteArray decoded;
    // Each folded line is one encoded word. Trimming removes the trailing CR and the leading space
    // of a continuation.
    for (QByteArray line : subject.split('\n')) {
        line = line.trimmed();
        QVERIFY(line.size() <= 75);
        QVERIFY(line.startsWith("=?UTF-8?B?") && line.endsWith("?="));
        // mid(10, size - 12) strips the 10-character "=?UTF-8?B?" prefix and the 2-character "?="
        // suffix. The decoded bytes of all words are joined before comparing, so the result
        // matches even if a word ends partway through a character.
        decoded += QByteArray::fromBase64(line.mid(10, line.size() - 12));
    }
    QCOMPARE(QString::fromUtf8(decoded), d.subject);
}

void TestMailMessage::attachmentsInOrder()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("acta.pdf"));
    const QString second = dir.filePath(QStringLiteral("relatório anual.bin"));
    QByteArray binary;
    // char(i * 7) over 5000 steps goes through every byte value, including zero, CR and LF, so any
    // text-mode handling would corrupt the data.
    for (int i = 0; i < 5000; ++i)
        binary += char(i * 7);
    // The PDF-like file holds a line with only a dot and mixes LF with CR LF. The second file has
    // a non-ASCII name that contains a space.
    for (const auto &[path, data] : {std::pair{first, QByteArray("%PDF-1.4\n.\r\n")},
                                     std::pair{second, binary}}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    MailDraft d = Draft();
    d.attachments = {first, second};
    const ComposedMail mail = ComposeMessage(d);
    QVERIFY(mail.ok());
    // An ASCII file name appears as a plain quoted parameter. The accented name appears in the
    // UTF-8 percent-encoded form, with the space as %20 and ó as %C3%B3.
    const qsizetype a = mail.bytes.indexOf("filename=\"acta.pdf\"");
    const qsizetype b = mail.bytes.indexOf("filename*=UTF-8''relat%C3%B3rio%20anual.bin");
    QVERIFY(a > 0);
    // b > a checks that the attachments appear in the order they were listed in the draft.
    QVERIFY(b > a);
    const qsizetype dataStart = mail.bytes.indexOf("\r\n\r\n", b) + 4;
    const QByteArray encoded = mail.bytes.mid(dataStart, mail.bytes.indexOf("\r\n--", dataStart) - dataStart);
    // The second attachment's base64 data runs up to the next boundary and has to decode back to
    // exactly the bytes written.
    QCOMPARE(QByteArray::fromBase64(QByteArray(encoded).replace("\r\n", "")), binary);
}

void TestMailMessage::unreadableAttachmentRefused()
{
    MailDraft d = Draft();
    // A path that cannot be opened must stop composition, and the error must name the file so the
    // user can tell which attachment failed.
    d.attachments = {QStringLiteral("/nonexistent/tesselmar/anexo.pdf")};
    const ComposedMail mail = ComposeMessage(d);
    QVERIFY(!mail.ok());
    QVERIFY(mail.error.contains(QStringLiteral("anexo.pdf")));
}

void TestMailMessage::sizeText_data()
{
    // Rows pair a byte count with the exact text expected. The text uses a period for thousands, a
    // comma for decimals and always two decimals.
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0,00 bytes";
    QTest::newRow("one byte") << qint64(1) << "1,00 bytes";
    // The unit changes only above 1024. Exactly 1024 stays in bytes, while 1025 becomes 1025/1024
    // ≈ 1.001, shown as "1,00 KB".
    QTest::newRow("1024 still bytes") << qint64(1024) << "1.024,00 bytes";
    QTest::newRow("1025") << qint64(1025) << "1,00 KB";
    QTest::newRow("1.5 KB") << qint64(1536) << "1,50 KB";
    QTest::newRow("1 MB still KB") << qint64(1048576) << "1.024,00 KB";
    QTest::newRow("6 MB") << qint64(6 * 1048576) << "6,00 MB";
    // 10485759 / 1048576 ≈ 9.999999, which rounds to two decimals as "10,00 MB" and does not step
    // down to KB.
    QTest::newRow("10 MB less a byte") << qint64(10485759) << "10,00 MB";
    QTest::newRow("1 GB still MB") << qint64(1073741824) << "1.024,00 MB";
    // 1342177280 / 1073741824 = 1.25 exactly.
    QTest::newRow("1,25 GB") << qint64(1342177280) << "1,25 GB";
}

void TestMailMessage::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(FileSizeText(bytes), text);
}

QTEST_GUILESS_MAIN(TestMailMessage)
#include "tst_mail_message.moc"
