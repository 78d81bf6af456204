/*
 * Builds the program's main window. A splitter holds a navigation tree on the left and, on the
 * right, a tab area over a centred background picture; a status bar shows the version and a clock
 * ticking each second. The constructor makes the window the single instance and installs window
 * services that route OpenWindow and PrintReport to it; the destructor removes them only while it
 * is still that instance. Window placement and splitter sizes are read from and written to the
 * settings file. First-use checks run once after the first show. Closing asks for confirmation
 * unless closeWithoutQuestion was used, then saves placement and closes every tab page.
 */
#include "ui/main/main_window.h"

#include "data/data_module.h"
#include "domain/calendar_names.h"
#include "platform/globals.h"
#include "platform/memory.h"
#include "platform/prompt/prompt.h"
#include "ui/common/pictures.h"
#include "ui/common/screen_fit.h"
#include "ui/common/window_services.h"
#include "ui/main/association_title.h"
#include "ui/main/wheel_to_keys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The one live main window, or null. The constructor sets it and the destructor of that same
// window clears it.
TfmMain *theMainWindow = nullptr;
// The size the window first opens at, where the screen has room for it.
constexpr QSize DefaultSize(1196, 758);
}

TfmMain *TfmMain::instance() { return theMainWindow; }

TfmMain::~TfmMain()
{
    // A later main window may have taken over. Only the current one clears the pointer and the
    // services, so destroying an older window leaves a newer one's services in place.
    if (theMainWindow == this) {
        theMainWindow = nullptr;
        InstallWindowServices({});
    }
}

TfmMain::TfmMain(TDMDB &dm, QWidget *parent) : QMainWindow(parent), dm_(dm)
{
    theMainWindow = this;
    // The callbacks capture `this`. They stay valid because the destructor installs empty services
    // before the window goes.
    InstallWindowServices({[this](const QString &className, bool modal) { openWindow(className, modal); },
                           [this](const QString &className, ds::DataSet *check, ds::DataSet *data) {
                               printReport(className, check, data);
                           }});
    setObjectName(QStringLiteral("fmMain"));

    // Left: the navigation panel.
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    // The title band: a small picture and "Menu Principal".
    auto *band = new QWidget;
    band->setObjectName(QStringLiteral("pnlMenuPrincipal"));
    band->setStyleSheet(QStringLiteral("#pnlMenuPrincipal { background: rgb(250,250,250);"
                                       " border-bottom: 1px solid rgb(164,182,210); }"));
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(6, 6, 6, 6);
    bandLayout->setSpacing(6);
    auto *bandIcon = new QLabel;
    bandIcon->setObjectName(QStringLiteral("imgMenuPrincipal"));
    bandIcon->setPixmap(MenuPicture(MenuFolderOpen).pixmap(16, 16));
    auto *title = new QLabel(QStringLiteral("Menu Principal"));
    title->setObjectName(QStringLiteral("lblMenuPrincipal"));
    title->setStyleSheet(QStringLiteral("QLabel { color: navy; font-weight: bold; }"));
    bandLayout->addWidget(bandIcon);
    bandLayout->addWidget(title, 1);
    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("TreeView1"));
    tree_->setAccessibleName(QStringLiteral("Menu Principal"));
    tree_->setHeaderHidden(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setStyleSheet(QStringLiteral("QTreeWidget { border: none; }"));
    tree_->setIconSize(QSize(16, 16));
    tree_->setIndentation(12);
    // Both the tree and its viewport are filtered, so this window's event filter sees events sent
    // to either one.
    tree_->viewport()->installEventFilter(this);
    tree_->installEventFilter(this);
    leftLayout->addWidget(band);
    leftLayout->addWidget(tree_);

    // Client area: the tab area, hidden while it has no page.
    auto *client = new QWidget;
    client->setObjectName(QStringLiteral("clientArea"));
    client->setStyleSheet(QStringLiteral("#clientArea { background: white; }"));
    auto *clientLayout = new QGridLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    // The background picture, centred, behind the tab area.
    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("imgBackground"));
    picture->setPixmap(BackgroundPicture());
    picture->setAlignment(Qt::AlignCenter);
    clientLayout->addWidget(picture, 0, 0);
    tabArea_ = new QTabWidget;
    tabArea_->setObjectName(QStringLiteral("TabArea"));
    QFont tabFont = tabArea_->font();
    tabFont.setPointSize(9);
    tabArea_->setFont(tabFont);
    tabArea_->setDocumentMode(true);
    // Right-clicking the tab bar calls showTabMenu.
    tabArea_->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabArea_->tabBar(), &QWidget::customContextMenuRequested, this, &TfmMain::showTabMenu);
    tabArea_->hide();
    // Same grid cell as the picture, so the tab area covers the picture whenever it is shown.
    clientLayout->addWidget(tabArea_, 0, 0);

    splitter_ = new QSplitter;
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->setHandleWidth(4);
    splitter_->addWidget(left);
    splitter_->addWidget(client);
    // When the window resizes, the client area takes the change while the navigation panel keeps
    // its width.
    splitter_->setStretchFactor(1, 1);
    // The navigation panel cannot be dragged shut.
    splitter_->setCollapsible(0, false);
    setCentralWidget(splitter_);

    // Status bar: program and version, date and time, and a spare panel.
    auto *bar = new QStatusBar;
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // Fixed widths of the three panels, in order: version, clock text and the spare panel.
    const int widths[3] = {120, 260, 50};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel;
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels_[i]->setAlignment(Qt::AlignCenter);
        panels_[i]->setFixedWidth(widths[i]);
        bar->addWidget(panels_[i]);
    }
    setStatusBar(bar);
    panels_[0]->setText(QStringLiteral("Tesselmar v.") + QString::fromLatin1(ProgramVersion));

    clock_ = new QTimer(this);
    clock_->setObjectName(QStringLiteral("Timer1"));
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &TfmMain::tick);
    clock_->start();
    // Called once directly so the clock panel is filled now, not a second later at the first
    // timeout.
    tick();

    LoadButtonGlyphs();
    // Installed on the whole application, so it sees every widget's events. It is parented to this
    // window and is destroyed with it.
    qApp->installEventFilter(new WheelToKeys(this));
    buildActions();
    buildNavigation();
    // The panel shows every item whole at whatever font the desktop uses:
    // 220 is its least width.
    const int navigation = std::max(220, navigationWidth());
    left->setMinimumWidth(navigation);
    // The client gets the rest of the default width. For example, a navigation width of 240 gives
    // sizes 240 and 956. Sizes stored in the settings can replace these in restorePlacement.
    splitter_->setSizes({navigation, DefaultSize.width() - navigation});

    FollowAssociationName(*this, *dm_.ztAssociacao);
    restorePlacement();

    // Runs during construction, before showEvent, so before the first-use checks.
    dm_.RecalculateAllDebts();
    TrimMemory();
}

QString TfmMain::ClockText(const QDateTime &moment)
{
    const QDate d = moment.date();
    // The day has no leading zero, while the time always has two digits per part: day 5 with
    // 09:07:03 reads "…, 5 <month> <year> - 09:07:03".
    return WeekdayName(d.dayOfWeek()) + QStringLiteral(", ") + QString::number(d.day()) + QLatin1Char(' ') +
           MonthName(d.month()) + QLatin1Char(' ') + QString::number(d.year()) + QStringLiteral(" - ") +
           moment.time().toString(QStringLiteral("HH:mm:ss"));
}

void TfmMain::restorePlacement()
{
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    const QRect saved = settings.value(QStringLiteral("MainWindow/geometry")).toRect();
    // On the screen it was left on, when that screen is still there.
    const QScreen *screen = saved.isValid() ? QGuiApplication::screenAt(saved.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, a rect of the default size at the origin is taken as the available
    // area.
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), DefaultSize);
    setGeometry(PlaceWithin(available, DefaultSize, saved));
    // Maximizing comes after the normal geometry is set, so leaving maximized returns to that
    // geometry.
    if (settings.value(QStringLiteral("MainWindow/maximized")).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
    QList<int> sizes;
    for (const QVariant &size : settings.value(QStringLiteral("MainWindow/splitter")).toList())
        sizes << size.toInt();
    // Saved sizes are used only when there are exactly two, the first above zero and the second
    // not negative. Otherwise the sizes from the constructor stay.
    if (sizes.size() == 2 && sizes[0] > 0 && sizes[1] >= 0)
        splitter_->setSizes(sizes);
}

void TfmMain::savePlacement()
{
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    // While maximized, the normal geometry is stored, so the next start gets the unmaximized rect;
    // the maximized flag is kept separately.
    settings.setValue(QStringLiteral("MainWindow/geometry"), isMaximized() ? normalGeometry() : geometry());
    settings.setValue(QStringLiteral("MainWindow/maximized"), isMaximized());
    QVariantList sizes;
    for (int size : splitter_->sizes())
        sizes << size;
    settings.setValue(QStringLiteral("MainWindow/splitter"), sizes);
}

void TfmMain::tick() { panels_[1]->setText(ClockText(QDateTime::currentDateTime())); }

void TfmMain::closeWithoutQuestion()
{
    askOnClose_ = false;
    close();
}

void TfmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // showEvent runs on every show, but the checks are queued only on the first one.
    if (firstShown_)
        return;
    firstShown_ = true;
    // Once the window is on screen: the first-use checks.
    QTimer::singleShot(0, this, &TfmMain::firstUseChecks);
}

void TfmMain::firstUseChecks()
{
    // The flag is cleared before any window opens, so the checks run at most once even if this is
    // entered again.
    if (!dm_.FirstActivation)
        return;
    dm_.FirstActivation = false;
    // An open but empty association table means there is no association yet. The association
    // window opens modally first, then the activity window.
    if (dm_.ztAssociacao->isActive() && dm_.ztAssociacao->isEmpty()) {
        openWindow(QStringLiteral("TfmFormularioAssoc"), true);
        // The first activity is a new one, not the general activity the
        // association window has just made.
        if (dm_.ztModalidade->isActive() && !dm_.ztAssociacao->isEmpty())
            dm_.ztModalidade->append();
        // This window opens whether or not the association window stored an association.
        openWindow(QStringLiteral("TfmFormularioModalidade"), true);
    }
    // The member hint appears whenever the members table is open and empty, even when an
    // association already existed.
    if (dm_.ztSocio->isActive() && dm_.ztSocio->isEmpty())
        ShowMessageDialog(QStringLiteral("Introduza os Sócios, utilizando o \"Menu Principal\": \r\n\"Formulários\" e "
                                         "a opção: \"Sócios\"."),
                          MsgKind::Information, mbOK);
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    // Any answer but Yes keeps the program running. After closeWithoutQuestion, askOnClose_ is
    // false and no question is asked.
    if (askOnClose_ && ShowMessageDialog(QStringLiteral("Deseja terminar o \"Tesselmar\"?"), MsgKind::Confirmation,
                                         mbYes | mbNo) != mbYes) {
        event->ignore();
        return;
    }
    // The clock stops first, so no tick runs while the pages close.
    clock_->stop();
    // Saved while the window and splitter still have their present sizes.
    savePlacement();
    // Every window living in a tab page goes with the tab area.
    while (tabArea_->count() > 0) {
        // Page 0 is made current so closeActivePage acts on it. The loop ends only once
        // closeActivePage has removed every page.
        tabArea_->setCurrentIndex(0);
        closeActivePage();
    }
    event->accept();
}
