// The window services of the main window: windows and reports by class
// name in their slots, the tab pages, the help.
#include "help/show_help.h"
#include "platform/globals.h"
#include "platform/memory.h"
#include "platform/prompt/prompt.h"
#include "ui/common/borderless_dialog.h"
#include "ui/common/busy_page.h"
#include "ui/common/edit_highlight.h"
#include "ui/common/pictures.h"
#include "ui/common/report_window.h"
#include "ui/common/screen_fit.h"
#include "ui/common/system_services.h"
#include "ui/common/window_registry.h"
#include "ui/common/window_services.h"
#include "ui/main/main_window.h"

#include "platform/dataset/dataset.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMenu>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A window that is not a dialog gets one around it to be shown modally.
QDialog *modalHost(QWidget *window, QWidget *parent, std::unique_ptr<QDialog> &owner)
{
    // A widget that already is a QDialog is used as it is and `owner` stays empty, which is how
    // the caller knows no host was made.
    if (auto *dialog = qobject_cast<QDialog *>(window))
        return dialog;
    // Otherwise a host dialog is built around the window: the window is reparented into it with
    // zero margins so it fills the host, which takes the window's title and size.
    owner = std::make_unique<QDialog>(parent);
    owner->setWindowTitle(window->windowTitle());
    auto *layout = new QVBoxLayout(owner.get());
    layout->setContentsMargins(0, 0, 0, 0);
    window->setParent(owner.get());
    layout->addWidget(window);
    owner->resize(window->size());
    return owner.get();
}

} // namespace

// Each class name has one slot in slots_. A modal request always gets a fresh instance, while a
// non-modal one reuses the slot's window while it is still alive; an unregistered class only gets
// a warning.
void TfmMain::openWindow(const QString &className, bool modal)
{
    if (!IsWindowClassRegistered(className)) {
        ShowMessageDialog(QStringLiteral("Esta janela ainda não está disponível nesta versão do Tesselmar.\r\n(") +
                              className + QStringLiteral(")"),
                          MsgKind::Warning, mbOK);
        return;
    }
    // A reference into slots_, so every assignment below updates the map entry; operator[] adds an
    // empty entry the first time a class name is asked for.
    QPointer<QWidget> &slot = slots_[className];
    // An instance left in the slot (for example one open as a tab) is deleted first, so the modal
    // run never shares a window with a page.
    if (modal && slot) {
        delete slot.data();
        slot = nullptr;
    }
    if (!slot) {
        slot = CreateWindowOfClass(className, this);
        if (!slot)
            return;
        // Kept hidden until it is placed in its dialog host or its tab page.
        slot->hide();
    }
    QWidget *window = slot;
    if (modal) {
        std::unique_ptr<QDialog> host;
        // When a host is made, `host` owns it until ownership passes to Free below.
        QDialog *dialog = modalHost(window, this, host);
        ApplyButtonGlyphs(window);
        HookEditHighlight(window);
        EnableHelpButton(window);
        CentreWindow(dialog, this);
        // Whatever happens inside, the window is freed when it closes.
        struct Free {
            QPointer<QWidget> &slot;
            QWidget *window;
            ~Free()
            {
                if (slot == window)
                    slot = nullptr;
                delete window;
            }
        } free{slot, host ? static_cast<QWidget *>(host.release()) : window};
        RunModal(*dialog);
    } else {
        // Non-modal pages are found by caption: a tab whose text equals the window title is taken
        // as this window already open, and is only brought to the front.
        const QString caption = window->windowTitle();
        for (int i = 0; i < tabArea_->count(); ++i)
            if (tabArea_->tabText(i) == caption) {
                tabArea_->setCurrentIndex(i);
                TrimMemory();
                return;
            }
        QFont font = tabArea_->font();
        font.setFamily(QStringLiteral("Tahoma"));
        tabArea_->setFont(font);
        tabArea_->show();
        // Qt::Widget turns the window into a plain child widget so it can live inside a tab page
        // instead of as a top-level window.
        window->setWindowFlags(Qt::Widget);
        // A page paints its own background: the work area's picture never
        // shows through between its controls.
        window->setAutoFillBackground(true);
        ApplyButtonGlyphs(window);
        // A window that cannot shrink to the tab area scrolls in its page.
        auto *page = new QScrollArea;
        page->setObjectName(QStringLiteral("scrPage"));
        page->setFrameShape(QFrame::NoFrame);
        page->setWidgetResizable(true);
        page->setWidget(window);
        ShowFocusedWithin(*page);
        // The tab text is the caption, which is what the lookup above matches on the next open.
        const int index = tabArea_->addTab(page, MenuPicture(MenuTabPage), caption);
        window->show();
        tabArea_->setCurrentIndex(index);
    }
    TrimMemory();
}

void TfmMain::closeActivePage()
{
    // currentIndex is -1 when there are no pages, so closing with none open does nothing.
    const int index = tabArea_->currentIndex();
    if (index < 0)
        return;
    QWidget *page = tabArea_->widget(index);
    // removeTab leaves the page widget alive; freeing it is done below.
    tabArea_->removeTab(index);
    // Every window inside the page is freed and its slot emptied.
    for (auto it = slots_.begin(); it != slots_.end(); ++it)
        if (it.value() && (it.value() == page || page->isAncestorOf(it.value())))
            it.value() = nullptr;
    // A page whose window is still at work (closed from inside its progress)
    // goes when that work ends, not under it.
    DeleteWhenIdle(page);
    // The tab area is shown again by openWindow when the next page is added.
    if (tabArea_->count() == 0)
        tabArea_->hide();
}

// `at` is in tab bar coordinates and is mapped to global ones for exec; each entry captures its
// page index as it is when the menu is built.
void TfmMain::showTabMenu(const QPoint &at)
{
    // Rebuilt each time: one entry per page, then "Fechar Aba".
    QMenu menu(this);
    for (int i = 0; i < tabArea_->count(); ++i)
        menu.addAction(MenuPicture(MenuTabPage), tabArea_->tabText(i), this, [this, i]() { tabArea_->setCurrentIndex(i); });
    menu.addSeparator();
    QAction *close = menu.addAction(MenuPicture(MenuCloseTab), QStringLiteral("Fechar Aba"), this, &TfmMain::closeActivePage);
    close->setObjectName(QStringLiteral("mnuFecharAba"));
    menu.exec(tabArea_->tabBar()->mapToGlobal(at));
}

// With a `check` dataset: editing asks to save first, inactive returns without a word, empty says
// there is nothing to print. Each call replaces the previous report of the class.
void TfmMain::printReport(const QString &className, ds::DataSet *check, ds::DataSet *data)
{
    if (check) {
        if (check->isEditing()) {
            ShowMessageDialog(QStringLiteral("Guarde primeiro os dados do Registo!"), MsgKind::Information, mbOK);
            return;
        }
        if (!check->isActive())
            return;
        if (check->isEmpty()) {
            ShowMessageDialog(QStringLiteral("Não existem Registos a Imprimir!"), MsgKind::Information, mbOK);
            return;
        }
    }
    if (!IsReportClassRegistered(className)) {
        ShowMessageDialog(QStringLiteral("Este relatório ainda não está disponível nesta versão do Tesselmar.\r\n(") +
                              className + QStringLiteral(")"),
                          MsgKind::Warning, mbOK);
        return;
    }
    // Its destructor runs TrimMemory on every exit from here on, including the early return when
    // the report cannot be made.
    struct Trim {
        ~Trim() { TrimMemory(); }
    } trim;
    QPointer<ReportWindow> &slot = reportSlots_[className];
    delete slot.data();
    slot = CreateReportOfClass(className, this);
    ReportWindow *report = slot;
    if (!report)
        return;
    // The report's own dataset wins; only without one is the given data bound to the report and
    // rewound to its first row.
    ds::DataSet *frozen = report->ownData();
    if (!frozen && data) {
        report->setData(data);
        data->first();
        frozen = data;
    }
    if (frozen)
        frozen->disableControls();
    // Resume undoes the freeze on any exit, including an exception from the preview: controls
    // enabled again, the data rewound when still active, and the printer released.
    struct Resume {
        ds::DataSet *frozen, *data;
        ReportWindow *report;
        ~Resume()
        {
            if (frozen)
                frozen->enableControls();
            if (data && data->isActive())
                data->first();
            report->releasePrinter();
        }
    } resume{frozen, data, report};
    // The label reads " / " plus the page count from preparePages, e.g. 3 pages gives " / 3".
    if (report->hasPageCountLabel())
        report->setPageCountText(QStringLiteral(" / ") + QString::number(report->preparePages()));
    report->showPreview();
}

// ---------------------------------------------------------------- free functions

void EnableHelpButton(QWidget *window)
{
    // Every window has its section in the manual built into the program.
    if (auto *help = window->findChild<QAbstractButton *>(QStringLiteral("btnHelp")))
        help->setEnabled(true);
}

void OpenHelpFile(const QWidget *window) { ShowHelpFor(window); }

int WarnAssociationFirst()
{
    return ShowMessageDialog(QStringLiteral("Antes de utilizar qualquer função do \"Tesselmar\",\r\ndeve introduzir os "
                                            "dados da Associação, e selecionar \"Guardar\"!"),
                             MsgKind::Warning, mbOK);
}

int WarnActivityFirst()
{
    return ShowMessageDialog(QStringLiteral("Deve introduzir pelo menos UMA Modalidade!\r\n\r\nSe não possuir nenhuma "
                                            "Modalidade, use um dos seguintes nomes:\r\n 1) Fantasma.\r\n 2) "
                                            "Nenhuma.\r\n 3) Inexistente.\r\n 4) MODALIDADE GERAL, etc."),
                             MsgKind::Warning, mbOK);
}
