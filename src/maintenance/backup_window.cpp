/*
 * Builds the backup window and paints its two button pictures. The helpers draw a database, an
 * archive and an arrow into a 96-pixel pixmap, and the arrow's direction and colour tell backup
 * from restore. Each button calls run, which disables every control, runs
 * BackupRestoreInstallation to the end and then enables them again. running_ is shared with reject
 * and closeEvent so the window cannot close meanwhile. The encryption box starts from the stored
 * setting and changes it through the passphrase functions when the user clicks it.
 */
#include "maintenance/backup_window.h"

#include "maintenance/backup.h"
#include "maintenance/backup_passphrase.h"
#include "platform/prompt/prompt.h"
#include "ui/common/screen_fit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QSignalBlocker>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// Shared by the drawing helpers. Light is also the separator line's colour, given again as
// rgb(195, 218, 249) in its stylesheet.
const QColor Light(195, 218, 249);
const QColor Mid(117, 162, 210);
const QColor Navy(24, 44, 112);
const QColor Green(52, 150, 72);
const QColor Gold(232, 178, 60);

// Both the pixmap's side and the icon size, so the picture is shown at 1:1 inside the 120-pixel
// button.
constexpr int PictureSize = 96;

// A database drawn as a stack of discs, in the box `r`.
void drawDatabase(QPainter &p, const QRectF &r)
{
    // rim is the height of the top and bottom ellipses, 18% of the box: 56 × 0.18 ≈ 10.1 for the
    // buttons' 40×56 database. The path runs down the left side, along the lower half of the
    // bottom ellipse (arcTo from 180° sweeping 180°), then up the right side.
    const qreal rim = r.height() * 0.18;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + rim / 2);
    body.lineTo(r.left(), r.bottom() - rim / 2);
    body.arcTo(QRectF(r.left(), r.bottom() - rim, r.width(), rim), 180, 180);
    body.lineTo(r.right(), r.top() + rim / 2);
    p.setPen(QPen(Navy, 2));
    p.setBrush(Light);
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 2; ++i) {
        // The two arcs split the height below the rim into thirds: with 56 and rim 10.1 they sit
        // about 15.3 and 30.6 below the top. drawArc takes sixteenths of a degree, so 180 * 16 is
        // the lower half.
        const qreal y = r.top() + (r.height() - rim) * i / 3;
        p.drawArc(QRectF(r.left(), y, r.width(), rim), 180 * 16, 180 * 16);
    }
    p.setBrush(Mid);
    // Drawn last so the top ellipse covers the body's upper edge.
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), rim));
}

// A closed archive box (the zip file) in the box `r`.
void drawArchive(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(Navy, 2));
    p.setBrush(Gold);
    p.drawRoundedRect(r, 3, 3);
    p.setBrush(Gold.lighter(120));
    // The lid is 2 px wider on each side and 28% of the box's height.
    p.drawRect(QRectF(r.left() - 2, r.top(), r.width() + 4, r.height() * 0.28));
    p.setPen(QPen(Navy, 1.5));
    const qreal x = r.center().x();
    // Short strokes every 6 px down the middle, from 34% of the height to 4 px above the bottom.
    for (qreal y = r.top() + r.height() * 0.34; y < r.bottom() - 4; y += 6)
        p.drawLine(QPointF(x - 3, y), QPointF(x + 3, y));
}

// A thick arrow from `from` to `to`.
void drawArrow(QPainter &p, QPointF from, QPointF to, const QColor &colour)
{
    p.setPen(QPen(colour, 7, Qt::SolidLine, Qt::RoundCap));
    // d is the unit direction. The max with 1.0 keeps a zero-length arrow from dividing by zero,
    // giving d = 0 instead.
    const QPointF d = (to - from) / std::max(1.0, std::hypot(to.x() - from.x(), to.y() - from.y()));
    // The shaft stops 4 px before `to`. The head's point lies 4 px beyond `to` and its back
    // corners 10 px behind the shaft's end, 11 px either side along the normal n, so the head
    // covers the shaft's round end.
    const QPointF tip = to - d * 4;
    p.drawLine(from, tip);
    const QPointF n(-d.y(), d.x());
    QPolygonF head;
    head << to + d * 4 << tip - d * 10 + n * 11 << tip - d * 10 - n * 11;
    p.setPen(QPen(colour, 1));
    p.setBrush(colour);
    p.drawPolygon(head);
}

// The pictures of the two buttons: the database going into the archive
// (backup) and coming back out of it (restore).
QPixmap buttonPicture(bool backup)
{
    QPixmap pixmap(PictureSize, PictureSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF database(6, 8, 40, 56);
    const QRectF archive(52, 48, 38, 40);
    drawDatabase(p, database);
    drawArchive(p, archive);
    // Backup points from the database to the archive in green; restore points back from the
    // archive to the database in blue.
    if (backup)
        drawArrow(p, QPointF(40, 30), QPointF(72, 40), Green);
    else
        drawArrow(p, QPointF(78, 42), QPointF(46, 28), QColor(40, 90, 200));
    return pixmap;
}

} // namespace

TfmBackup::TfmBackup(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmBackup"));
    setWindowTitle(QStringLiteral("Fazer Backup e Restaurar ficheiros .SQL"));
    // Fixed, because every child is placed by absolute geometry inside 550×400.
    setFixedSize(550, 400);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto *heading = new QLabel(QStringLiteral("Cópias de segurança da base de dados"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    heading->setGeometry(30, 18, 490, 26);
    heading->setStyleSheet(QStringLiteral("color: navy; font-weight: bold; font-size: 13pt;"));

    // One picture button with its caption beside it; the caption repeats
    // what the picture means, the hint names the button for screen readers.
    auto makeButton = [this](const QString &name, const QString &hint, bool backup, int top, const QString &caption,
                             const QString &explanation) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setIcon(QIcon(buttonPicture(backup)));
        button->setIconSize(QSize(PictureSize, PictureSize));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        button->setToolTip(hint);
        button->setAccessibleName(hint); // a picture only: its hint names it
        button->setGeometry(40, top, 120, 120);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, [this, backup] { run(backup); });

        auto *title = new QLabel(caption, this);
        title->setObjectName(name + QStringLiteral("Caption"));
        title->setGeometry(180, top + 18, 340, 24);
        title->setStyleSheet(QStringLiteral("color: navy; font-weight: bold; font-size: 11pt;"));
        // The caption is the button's buddy, so it points screen readers and focus at the picture
        // button.
        title->setBuddy(button);
        auto *text = new QLabel(explanation, this);
        text->setObjectName(name + QStringLiteral("Text"));
        text->setGeometry(180, top + 46, 340, 60);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return button;
    };
    btnBackup_ = makeButton(QStringLiteral("btnBackup"), QStringLiteral("Fazer Backup da base de dados"), true, 70,
                            QStringLiteral("Fazer Backup"),
                            QStringLiteral("Guarda uma cópia de toda a base de dados na pasta AppData/db_backup "
                                           "(um ficheiro .zip por dia)."));
    btnRestore_ = makeButton(QStringLiteral("btnRestore"),
                             QStringLiteral("Restaurar a base de dados de um ficheiro .SQL ou .ZIP"), false, 230,
                             QStringLiteral("Restaurar Backup"),
                             QStringLiteral("Repõe a base de dados a partir de um ficheiro .zip de backup ou de "
                                            "um ficheiro .sql. Antes disso é guardada uma cópia da base de dados "
                                            "actual."));

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(40, 206, 470, 2);
    line->setStyleSheet(QStringLiteral("color: rgb(195, 218, 249);"));

    chkEncrypt_ = new QCheckBox(QStringLiteral("Cifrar as cópias de segurança"), this);
    chkEncrypt_->setObjectName(QStringLiteral("chkEncrypt"));
    chkEncrypt_->setGeometry(40, 360, 470, 24);
    const QString encryptHint =
        QStringLiteral("As cópias (também a da saída do programa) ficam cifradas com uma frase-passe (AES-256), "
                       "guardada nesta pasta só para o dono; sem ela não podem ser restauradas noutro computador.");
    chkEncrypt_->setToolTip(encryptHint);
    chkEncrypt_->setAccessibleDescription(encryptHint);
    // Starts from the stored setting. The box is connected through clicked, which only a user's
    // click emits, so the setChecked calls here and in encryptionClicked do not reach
    // encryptionClicked.
    chkEncrypt_->setChecked(BackupEncryptionOn());
    connect(chkEncrypt_, &QCheckBox::clicked, this, &TfmBackup::encryptionClicked);
    // On a small screen the window scrolls.
    FitFixedWindow(*this);
}

void TfmBackup::run(bool backup)
{
    // The wait inside BackupRestoreInstallation can deliver a second click, so a run already in
    // progress makes it return at once.
    if (running_)
        return;
    running_ = true;
    btnBackup_->setEnabled(false);
    btnRestore_->setEnabled(false);
    chkEncrypt_->setEnabled(false);
    // The result is not needed here: with showSuccess true, BackupRestoreInstallation tells the
    // user both success and failure itself.
    BackupRestoreInstallation(backup, true);
    btnBackup_->setEnabled(true);
    btnRestore_->setEnabled(true);
    chkEncrypt_->setEnabled(true);
    running_ = false;
}

// Turning the setting on asks for the passphrase, kept owner-only in the
// data folder for the backups the program makes by itself; cancelled or
// not kept, the setting stays off.
void TfmBackup::encryptionClicked(bool on)
{
    // Turning off asks for nothing; the kept passphrase file is removed at once.
    if (!on) {
        TurnBackupEncryptionOff();
        return;
    }
    const std::optional<QByteArray> passphrase =
        AskPassphrase(QStringLiteral("Escolha a frase-passe das cópias de segurança. Sem ela as cópias não podem "
                                     "ser restauradas: guarde-a num lugar seguro, fora deste computador."),
                      true, this);
    QString error;
    // On success the box stays checked as the user left it.
    if (passphrase && TurnBackupEncryptionOn(*passphrase, &error))
        return;
    // A cancelled dialog shows nothing, while a passphrase that could not be kept shows the
    // reason. In both cases the box is unchecked again with its signals blocked, matching the
    // setting that stayed off.
    if (passphrase)
        ShowMessageDialog(error, MsgKind::Warning, mbOK);
    const QSignalBlocker quiet(chkEncrypt_);
    chkEncrypt_->setChecked(false);
}

void TfmBackup::reject()
{
    // Escape and Cancel do nothing while a run is in progress.
    if (!running_)
        QDialog::reject();
}

void TfmBackup::closeEvent(QCloseEvent *event)
{
    // The window's close button is ignored during a run, for the same reason as reject.
    if (running_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
