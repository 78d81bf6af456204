// The main window's navigation tree, actions and main menu, and what each
// of their entries does.
#include "data/data_module.h"
#include "help/show_help.h"
#include "maintenance/live_update_window.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "platform/web_addresses.h"
#include "ui/common/edit_highlight.h"
#include "ui/common/pictures.h"
#include "ui/common/search_window.h"
#include "ui/common/system_services.h"
#include "ui/common/window_registry.h"
#include "ui/common/window_services.h"
#include "ui/main/login_window.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// One leaf of the navigation tree. `number` is the value runTreeItem switches on, and its range
// also picks the icon through pictureOfEntry. `caption` is the UTF-8 text shown in the tree.
struct Entry {
    int number;
    const char *caption;
};

// One bold top-level folder of the tree. Its entries are kept in the order they are shown.
struct Group {
    const char *caption;
    QList<Entry> entries;
};

// The whole tree content, built once on the first call as a function-local static and returned by
// reference. Entries appear in list order, not numeric order: in "Contabilidade", 306–308 come
// before 303. A new entry also needs a case in runTreeItem, or it does nothing when clicked.
const QList<Group> &treeGroups()
{
    static const QList<Group> groups{
        {"Formulários",
         {{101, "Associação"},
          {102, "Modalidades"},
          {103, "Sócios"},
          {104, "Tipo de Sócio"},
          {105, "Inscrição Sócios"},
          {106, "Forma de Pagamento"},
          {107, "Opção de Pagamento"},
          {108, "Contas Gmail"},
          {109, "Emails"},
          {110, "Entidades"},
          {111, "Tipo de Receita"}}},
        {"Contabilidade",
         {{301, "Recibos Emitidos"},
          {302, "Quotas Vencidas/Débito"},
          {306, "Avisos de Quotas"},
          {307, "Autorizações de Débito"},
          {308, "Cobrança por Débito Directo"},
          {303, "Despesas"},
          {304, "Receitas (Pag. Quotas)"},
          {305, "Outras Receitas"}}},
        {"Relatórios Impressão",
         {{201, "Ficha de Associação"},
          {202, "Lista de Cargos (Órgãos Sociais)"},
          {203, "Lista de Sócios por Modalidade"},
          {204, "Ficha de Sócio"},
          {205, "Ficha de Sócio (Lista)"},
          {206, "Lista de Sócios"},
          {207, "Quadro Pag. Quotas (Normal)"},
          {208, "Quadro Pag. Quotas (Simples)"},
          {209, "Sócios sem Consentimento"}}},
        {"Configurações",
         {{901, "Editar Login/Password"},
          {902, "Feedback"},
          {903, "Exportar/Importar Dados"},
          {904, "Executar Scripts MySQL"},
          {905, "Backup e Restauro"},
          {906, "Donativos"}}},
    };
    return groups;
}

// One action. `name` becomes the QAction's object name and its key in actions_. `number` is what
// runAction receives. `picture` is a MenuPicture index.
struct ActionDef {
    const char *name;
    const char *caption;
    int number;
    int picture;
};

// Built once and returned by reference. The numbers are not contiguous (15, 17), and runAction
// must have a case for each one that is meant to do something; 1 has none.
const QList<ActionDef> &actionDefs()
{
    static const QList<ActionDef> defs{
        {"actConfiguracoes", "Configurações", 1, MenuSettings},
        {"actSair", "Sair", 2, MenuExit},
        {"actBackup", "Backup e Restauro", 3, MenuDatabase},
        {"actActualizacoes", "Actualizações", 4, MenuUpdate},
        {"actAboutBox", "Sobre...", 5, MenuInformation},
        {"actDonate", "Donativo", 6, MenuDonation},
        {"actFeedback", "Feedback e Ajuda", 7, MenuMail},
        {"actUtilizador", "Mudar Login/Password", 8, MenuUser},
        {"actExport", "Exportar Dados", 15, MenuExport},
        {"actExecScriptsMySQL", "Executar Scripts MySQL", 17, MenuScript},
    };
    return defs;
}

// Picks the icon by number range, tested from the highest range down: 901 gives MenuSettings, 305
// gives MenuDues, 209 gives MenuReport, and 101 or anything below 200 gives MenuForm. A new
// entry's number must fall in the range of the icon it should show.
int pictureOfEntry(int number)
{
    if (number >= 900)
        return MenuSettings;
    if (number >= 300)
        return MenuDues;
    if (number >= 200)
        return MenuReport;
    return MenuForm;
}

} // namespace

// Adds one bold folder item per group with its entries as children. Only the children get the
// entry number in Qt::UserRole; eventFilter relies on that to ignore group items. The tooltip
// repeats the caption, so the text can still be read when the tree is too narrow for it.
void TfmMain::buildNavigation()
{
    for (const Group &g : treeGroups()) {
        auto *group = new QTreeWidgetItem(tree_, {QString::fromUtf8(g.caption)});
        group->setIcon(0, MenuPicture(MenuFolder));
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        for (const Entry &e : g.entries) {
            auto *item = new QTreeWidgetItem(group, {QString::fromUtf8(e.caption)});
            item->setData(0, Qt::UserRole, e.number);
            item->setIcon(0, MenuPicture(pictureOfEntry(e.number)));
            item->setToolTip(0, item->text(0));
        }
    }
    // Every entry starts visible. navigationWidth walks every item, whether or not it is expanded.
    tree_->expandAll();
}

// Measures every item, groups and entries alike, as depth × indentation + icon width + text
// advance + 12. For example, an entry under a group has depth 2; with indentation 20, a 16-pixel
// icon and 150 pixels of text, that gives 40 + 16 + 150 + 12 = 218.
int TfmMain::navigationWidth() const
{
    int widest = 0;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        const QTreeWidgetItem *item = *it;
        int depth = 1; // the root decoration takes one indentation too
        for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            ++depth;
        // Uses the item's own font, so the bold group captions are measured bold.
        const int text = QFontMetrics(item->font(0)).horizontalAdvance(item->text(0));
        widest = std::max(widest, depth * tree_->indentation() + tree_->iconSize().width() + text + 12);
    }
    // Adds room for the vertical scroll bar whether or not it is shown, both frame sides, and 4
    // pixels.
    return widest + tree_->verticalScrollBar()->sizeHint().width() + 2 * tree_->frameWidth() + 4;
}

// Each QAction is parented to the main window and registered under its object name. The menus
// below look actions up by name through action(), so the actions must exist before the menus are
// built.
void TfmMain::buildActions()
{
    for (const ActionDef &d : actionDefs()) {
        auto *a = new QAction(MenuPicture(d.picture), QString::fromUtf8(d.caption), this);
        a->setObjectName(QString::fromLatin1(d.name));
        const int number = d.number;
        // Each action calls runAction with the number captured from its own definition.
        connect(a, &QAction::triggered, this, [this, number]() { runAction(number); });
        actions_.insert(a->objectName(), a);
    }
    // Alt+F and Alt+J open the menus, F10 the menu bar; Ctrl+W closes the
    // tab page at hand.
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Ficheiro"));
    // actConfiguracoes, actUtilizador and actExecScriptsMySQL are not placed in either menu here;
    // they can only be reached through action().
    file->addAction(action(QStringLiteral("actBackup")));
    file->addAction(action(QStringLiteral("actExport")));
    file->addSeparator();
    file->addAction(action(QStringLiteral("actSair")));
    QMenu *help = menuBar()->addMenu(QStringLiteral("A&juda"));
    // The manual from its first page; F1 opens it at the window at hand.
    QAction *manual = help->addAction(QStringLiteral("&Manual do Tesselmar\tF1"), this,
                                      [this]() { ShowHelpAt(QStringLiteral("index.html"), this); });
    // This action is not put in actions_, so action() returns null for "actManual". The "\tF1"
    // only shows the key in the menu text; no shortcut is set on this action here.
    manual->setObjectName(QStringLiteral("actManual"));
    help->addSeparator();
    help->addAction(action(QStringLiteral("actDonate")));
    help->addAction(action(QStringLiteral("actActualizacoes")));
    help->addAction(action(QStringLiteral("actFeedback")));
    help->addSeparator();
    help->addAction(action(QStringLiteral("actAboutBox")));

    // Focuses the menu bar and opens its first menu. When the bar has no menus, value(0) yields
    // null and no menu is opened.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this]() {
        menuBar()->setFocus(Qt::ShortcutFocusReason);
        menuBar()->setActiveAction(menuBar()->actions().value(0));
    });
    // Guarded so that closeActivePage is never called while the tab area has no page.
    auto *closePage = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closePage, &QShortcut::activated, this, [this]() {
        if (tabArea_->count() > 0)
            closeActivePage();
    });
}

// Null for a name that buildActions did not register.
QAction *TfmMain::action(const QString &name) const { return actions_.value(name); }

// Expects to be installed on both tree_ and its viewport: mouse events reach the viewport, key
// presses reach the tree. Only an item with a number in Qt::UserRole runs; group items have none.
bool TfmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Releasing a mouse button over an item runs it; Enter does the same
    // for the keyboard. Groups and empty space do nothing.
    auto runItem = [this](QTreeWidgetItem *item) {
        if (item && item->data(0, Qt::UserRole).isValid())
            runTreeItem(item->data(0, Qt::UserRole).toInt());
    };
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The event position is already in viewport coordinates, which itemAt expects. Over empty
        // space itemAt yields null and nothing runs. The release is not consumed, so the tree
        // still handles the click normally.
        runItem(tree_->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
    } else if (watched == tree_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runItem(tree_->currentItem());
            // Enter is consumed even when the current item is a group or there is none, so the
            // tree does not act on it in any case.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The list is opened first as a non-modal page, then the record form modally. When the form class
// is not registered, openWindow still runs so the user sees that it is not available, but no row
// is appended.
void TfmMain::openListAndForm(const QString &list, ds::DataSet *table, const QString &form)
{
    openWindow(list, false);
    if (!IsWindowClassRegistered(form)) {
        openWindow(form, true); // says the window is not available
        return;
    }
    // The row is appended only on an active table, before the modal form opens, so the form starts
    // on the new row. On an inactive table the form opens without a new row.
    if (table->isActive())
        table->append();
    openWindow(form, true);
}

// The user form opens only when the login window is accepted; a cancelled login does nothing.
void TfmMain::editLogin()
{
    // Logging in again is the gate to changing one's own login and password.
    TfmLogin login(*dm_.ztUtilizadores, BackgroundPicture(), this);
    if (RunModal(login) == QDialog::Accepted)
        openWindow(QStringLiteral("TfmFormularioUtilizador"), true);
}

// Numbers come from treeGroups. Any number without a case is ignored. The cases follow the tree's
// order, not numeric order.
void TfmMain::runTreeItem(int number)
{
    // These two field names are shared by the three search cases (203, 204 and 208).
    const QString nome = QStringLiteral("nome"), Nome = QStringLiteral("Nome");
    switch (number) {
    case 101: openWindow(QStringLiteral("TfmFormularioAssoc"), true); break;
    case 102: openListAndForm(QStringLiteral("TfmListaModalidades"), dm_.ztModalidade, QStringLiteral("TfmFormularioModalidade")); break;
    case 103: openListAndForm(QStringLiteral("TfmListaSocios"), dm_.ztSocio, QStringLiteral("TfmFormularioSocio")); break;
    case 104: openListAndForm(QStringLiteral("TfmListaTipoSocio"), dm_.ztSocio_Tipo, QStringLiteral("TfmFormularioTipoSocio")); break;
    case 105: openWindow(QStringLiteral("TfmFormularioInscSocios"), true); break;
    case 106: openListAndForm(QStringLiteral("TfmListaPagamentoTipo"), dm_.ztPagTipo, QStringLiteral("TfmFormularioPagamentoTipo")); break;
    case 107: openListAndForm(QStringLiteral("TfmListaPagamentoOpcao"), dm_.ztPagOpcao, QStringLiteral("TfmFormularioPagamentoOpcao")); break;
    case 108: openListAndForm(QStringLiteral("TfmListaGmails"), dm_.ztGmailAccount, QStringLiteral("TfmFormularioGmail")); break;
    // The list opens as a page. Then a fresh feedback window is created directly rather than
    // through a window slot. Its "To" field is emptied, it is run modally, and it is deleted. If
    // the created widget is not a QDialog, it is deleted without being shown. An unregistered
    // class falls back to openWindow.
    case 109:
        openWindow(QStringLiteral("TfmListaEmails"), false);
        if (QWidget *mail = IsWindowClassRegistered(QStringLiteral("TfmSendFeedback"))
                                ? CreateWindowOfClass(QStringLiteral("TfmSendFeedback"), this)
                                : nullptr) {
            if (auto *to = mail->findChild<QLineEdit *>(QStringLiteral("edtToEmail")))
                to->clear();
            ApplyButtonGlyphs(mail);
            HookEditHighlight(mail);
            if (auto *dialog = qobject_cast<QDialog *>(mail))
                RunModal(*dialog);
            // Deleted right after the modal run, instead of living on as a child of the main
            // window until the main window ends.
            delete mail;
        } else {
            openWindow(QStringLiteral("TfmSendFeedback"), true);
        }
        break;
    case 110: openListAndForm(QStringLiteral("TfmListaEntidade"), dm_.ztEntidade, QStringLiteral("TfmFormularioEntidade")); break;
    case 111: openListAndForm(QStringLiteral("TfmListaTipoReceita"), dm_.ztReceitaTipo, QStringLiteral("TfmFormularioTipoReceita")); break;
    case 301: openWindow(QStringLiteral("TfmListaRecibo"), false); break;
    case 302: openWindow(QStringLiteral("TfmListaDeQuotas"), false); break;
    case 306: openWindow(QStringLiteral("TfmAvisosQuotas"), true); break;
    case 307: openWindow(QStringLiteral("TfmAutorizacoesDebito"), true); break;
    case 308: openWindow(QStringLiteral("TfmCobrancaDebito"), true); break;
    case 303: openListAndForm(QStringLiteral("TfmListaEntidadeDocs"), dm_.ztEntidade_Docs, QStringLiteral("TfmFormularioEntidadeDocs")); break;
    case 304: openWindow(QStringLiteral("TfmQuadroPag"), false); break;
    case 305: openListAndForm(QStringLiteral("TfmListaReceitas"), dm_.ztReceitaDetalhes, QStringLiteral("TfmFormularioReceita")); break;
    case 201: printReport(QStringLiteral("TfmQRFichaAssociacao"), dm_.ztAssociacao, nullptr); break;
    case 209: printReport(QStringLiteral("TfmQRSociosSemConsentimento"), dm_.ztSocio, nullptr); break;
    case 202: printReport(QStringLiteral("TfmQRListaCargos"), dm_.ztAssoc_Cargos, nullptr); break;
    // The report is printed only when a row is accepted in the search window; cancelling prints
    // nothing.
    case 203:
        if (OpenSearchWindow(dm_.ztModalidade, nome, Nome, QStringLiteral("modalidade")) == QDialog::Accepted)
            printReport(QStringLiteral("TfmQRListaSociosModalidades"), dm_.ztModalidade, nullptr);
        break;
    case 204:
        if (OpenSearchWindow(dm_.ztSocio, nome, Nome, QStringLiteral("socio")) == QDialog::Accepted)
            printReport(QStringLiteral("TfmQRFichaSocio"), dm_.ztSocio, nullptr);
        break;
    // Same report class as 204, but with ztSocio passed as both check and data, and without a
    // search first.
    case 205: printReport(QStringLiteral("TfmQRFichaSocio"), dm_.ztSocio, dm_.ztSocio); break;
    case 206: printReport(QStringLiteral("TfmQRListaSocios"), dm_.ztSocio, nullptr); break;
    // Opens a modal window here instead of calling printReport.
    case 207: openWindow(QStringLiteral("TfmFichaConfigQuadroQuotas"), true); break;
    case 208:
        if (OpenSearchWindow(dm_.ztModalidade, nome, Nome, QStringLiteral("modalidade")) == QDialog::Accepted)
            printReport(QStringLiteral("TfmQRQuadroPagamentoQuotasSimples"), dm_.ztModalidade, nullptr);
        break;
    case 901: editLogin(); break;
    case 902: openWindow(QStringLiteral("TfmSendFeedback"), true); break;
    case 903: openWindow(QStringLiteral("TfmFormularioExport"), true); break;
    case 904: openWindow(QStringLiteral("TfmSQLScriptRunner"), true); break;
    case 905: openWindow(QStringLiteral("TfmBackup"), true); break;
    case 906: openWindow(QStringLiteral("TfmFormularioDonativo"), true); break;
    default: break;
    }
}

// Numbers come from actionDefs. Actions 3, 7, 8, 15 and 17 open the same windows as tree entries
// 905, 902, 901, 903 and 904.
void TfmMain::runAction(int number)
{
    switch (number) {
    // close() goes through closeEvent, so the usual question is asked first.
    case 2: close(); break;
    case 3: openWindow(QStringLiteral("TfmBackup"), true); break;
    case 4:
        // An installed package is updated by the system's package manager.
        if (PackagedProgram())
            ShowMessageDialog(PackagedUpdateText(), MsgKind::Information, mbOK);
        else
            openWindow(QStringLiteral("TfmLiveUpdate"), true);
        break;
    case 5: openWindow(QStringLiteral("TfmAboutBox"), true); break;
    // Opens the donation page through OpenDocument instead of opening a window.
    case 6: OpenDocument(DonationPage); break;
    case 7: openWindow(QStringLiteral("TfmSendFeedback"), true); break;
    case 8: editLogin(); break;
    case 15: openWindow(QStringLiteral("TfmFormularioExport"), true); break;
    case 17: openWindow(QStringLiteral("TfmSQLScriptRunner"), true); break;
    default: break; // 1 "Configurações" does nothing
    }
}
