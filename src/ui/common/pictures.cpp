/*
 * Loads and hands out the program's compiled-in pictures. Each read first makes sure the resource
 * file is registered, which happens once. The background and the button glyphs sit in
 * function-local statics filled by LoadBackgroundPicture and LoadButtonGlyphs; until those run,
 * BackgroundPicture, ButtonGlyph and ApplyButtonGlyphs give nothing. Menu and editor pictures are
 * read on first request and cached by index. A picture that fails to load comes back null.
 */
#include "ui/common/pictures.h"

#include "platform/globals.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QHash>
#include <QImageReader>

// The resources live in a static library: nothing references them, so
// they must be registered by hand before the first read.
static void registerPictureResources()
{
    // A function-local static is initialised once, even with several threads, so Q_INIT_RESOURCE
    // runs only on the first call.
    static const bool registered = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)registered;
}

namespace {

const QString ResourceFolder = QStringLiteral(":/pictures/");

QHash<QString, QPixmap> &glyphs()
{
    // Keyed by glyph name; empty until LoadButtonGlyphs fills it.
    static QHash<QString, QPixmap> loaded;
    return loaded;
}

QPixmap readResource(const QString &name)
{
    registerPictureResources();
    QPixmap picture;
    // The format is given as PNG because resource names carry no extension. On failure the pixmap
    // stays null.
    picture.load(ResourceFolder + name, "PNG");
    return picture;
}

QPixmap &background()
{
    static QPixmap picture;
    return picture;
}

} // namespace

const QPixmap &BackgroundPicture() { return background(); }

void LoadBackgroundPicture() { background() = readResource(QStringLiteral("bgd_wallpaper")); }

const QStringList &ButtonGlyphNames()
{
    static const QStringList names{
        QStringLiteral("btnInsert"), QStringLiteral("btnSave"),       QStringLiteral("btnDelete"),
        QStringLiteral("btnCancel"), QStringLiteral("btnPrint"),      QStringLiteral("btnEdit"),
        QStringLiteral("btnClose"),  QStringLiteral("btnCloseSmall"), QStringLiteral("btnSearchSmall"),
        QStringLiteral("btnHelp")};
    return names;
}

void LoadButtonGlyphs(const QString &folder)
{
    registerPictureResources();
    // For example, a folder "glyphs" becomes "glyphs/" and is read as "glyphs/btnSave.png". With
    // no folder the name is ":/pictures/btnSave".
    QString from = folder.isEmpty() ? ResourceFolder : folder;
    if (!from.endsWith(QLatin1Char('/')))
        from += QLatin1Char('/');
    // In the resources a glyph is named without an extension.
    const QString suffix = folder.isEmpty() ? QString() : QStringLiteral(".png");
    // Clearing first means that a reload from a folder lacking some files leaves those glyphs
    // absent, rather than keeping the earlier ones.
    glyphs().clear();
    for (const QString &name : ButtonGlyphNames()) {
        QImageReader reader(from + name + suffix);
        const QImage image = reader.read();
        // A glyph that fails is reported and skipped; the remaining names still load.
        if (image.isNull()) {
            SetLastError(QStringLiteral("GetResourceAsBMP"),
                         QStringLiteral("Impossível carregar Stream.\r\n ResourceName: ") + name);
            continue;
        }
        glyphs().insert(name, QPixmap::fromImage(image));
    }
}

QPixmap ButtonGlyph(const QString &name) { return glyphs().value(name); }

void ApplyButtonGlyphs(QWidget *window)
{
    if (!window)
        return;
    QList<QAbstractButton *> buttons = window->findChildren<QAbstractButton *>();
    // findChildren does not include the widget itself, so a button passed in directly is put at
    // the front of the list.
    if (auto *self = qobject_cast<QAbstractButton *>(window))
        buttons.prepend(self);
    for (QAbstractButton *button : std::as_const(buttons)) {
        const QPixmap glyph = glyphs().value(button->objectName());
        if (glyph.isNull())
            continue;
        button->setIcon(QIcon(glyph));
        // The icon size follows the glyph, so the glyph is shown at its own size rather than the
        // style's default.
        button->setIconSize(glyph.size());
    }
}

void SetDateEditGlyph(QDateTimeEdit *edit)
{
    if (!edit)
        return;
    registerPictureResources();
    edit->setCalendarPopup(true);
    // The style draws the drop-down button; only a style sheet can give
    // that button a picture of our own.
    edit->setStyleSheet(edit->styleSheet() +
                        QStringLiteral("QDateTimeEdit::drop-down { subcontrol-origin: padding; "
                                       "subcontrol-position: center right; width: 20px; border: 0; }"
                                       "QDateTimeEdit::down-arrow { image: url(:/pictures/calendar); "
                                       "width: 16px; height: 16px; }"));
}

QIcon MenuPicture(int index)
{
    if (index < 0 || index >= MenuPictureCount)
        return {};
    static QHash<int, QIcon> cache;
    auto it = cache.find(index);
    if (it == cache.end())
        it = cache.insert(index, QIcon(readResource(QStringLiteral("menu/%1").arg(index, 2, 10, QLatin1Char('0')))));
    return *it;
}

QPixmap EditorPicture(int index)
{
    // Grids draw these in every cell of a column: read each once.
    static QHash<int, QPixmap> cache;
    auto it = cache.find(index);
    if (it != cache.end())
        return *it;
    QString name;
    switch (index) {
    case EditorDueNotSettled:
        name = QStringLiteral("due_not_settled");
        break;
    case EditorDueSettled:
        name = QStringLiteral("due_settled");
        break;
    case EditorCalendar:
        name = QStringLiteral("calendar");
        break;
    case EditorInsert:
        name = QStringLiteral("btnInsert");
        break;
    case EditorDelete:
        name = QStringLiteral("btnDelete");
        break;
    case EditorEdit:
        name = QStringLiteral("btnEdit");
        break;
    case EditorSearch:
        name = QStringLiteral("btnSearchSmall");
        break;
    case EditorPrint:
        name = QStringLiteral("btnPrint");
        break;
    // Indices outside the enum return null and are not cached.
    default:
        return {};
    }
    // The image list is 16 × 16; the tool bar borrows the larger button glyphs.
    QPixmap picture = readResource(name);
    if (!picture.isNull() && picture.size() != QSize(16, 16))
        picture = picture.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A null picture for a known index is cached as well, so it is read only once.
    return *cache.insert(index, picture);
}
